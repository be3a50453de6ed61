#include "shell/ParentsPage.h"

#include <fstream>
#include <sstream>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/paths.h"
#include "engine/ui.h"
#include "shell/Language.h"

void LocalizedText::Start() {
  if (!gameObject().text) return;
  const Phrase p{en.c_str(), es.c_str(), pt.c_str()};
  const char* t = Language::pick(p);
  if (t && *t) gameObject().text->text = t;
}

std::string CreditsText::summarise(const std::string& markdown) {
  std::istringstream in(markdown);
  std::string line, out;
  bool blank = false;
  while (std::getline(in, line)) {
    if (line.rfind("|", 0) == 0 || line.rfind("# ", 0) == 0) continue;  // tables; the page has its own title
    std::string clean;
    for (char c : line)
      if (c != '*' && c != '`') clean += c;
    if (clean.rfind("## ", 0) == 0) clean = clean.substr(3);
    if (clean.rfind("- ", 0) == 0) clean = "• " + clean.substr(2);
    size_t a = clean.find_first_not_of(' ');
    if (a == std::string::npos) {
      blank = true;
      continue;
    }
    bool item = clean.rfind("• ", 0) == 0;
    if (!out.empty()) out += blank || item || line.rfind("## ", 0) == 0 ? "\n" : " ";
    out += clean.substr(a);
    blank = false;
  }
  return out;
}

void CreditsText::Start() {
  if (!gameObject().text) return;
  std::string file = pw::findResource("CREDITS.md");
  std::ifstream in(file);
  if (file.empty() || !in) {
    pw::log().warn("missing CREDITS.md (looked in " + pw::resourceRoots() + ")");
    return;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  gameObject().text->text = summarise(ss.str());
}

static const bool registeredText = pw::ScriptClass<LocalizedText>("LocalizedText")
                                       .field("en", &LocalizedText::en)
                                       .field("es", &LocalizedText::es)
                                       .field("pt", &LocalizedText::pt);
static const bool registeredCredits = pw::ScriptClass<CreditsText>("CreditsText");
