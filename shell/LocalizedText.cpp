/*
 * Sets the label once, in start, so a later change of language shows only when start runs again. A
 * non-empty phrase name wins over the three inline texts, even when the name is unknown.
 */
#include "LocalizedText.h"

#include "Language.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/ui.h"

void LocalizedText::start() {
  if (!gameObject().text) return;
  if (!phrase.empty()) {
    const Phrase* p = Texts::byName(phrase);
    if (!p) {
      pw::log().error("LocalizedText on " + gameObject().name() + ": no text named \"" + phrase + "\"");
      return;
    }
    if (const char* t = Language::pick(*p); t && *t) gameObject().text->text = t;
    return;
  }
  // Borrows the strings' own buffers, good only within this call. An empty one leaves the scene's
  // text.
  const Phrase p{en.c_str(), es.c_str(), pt.c_str()};
  const char* t = Language::pick(p);
  if (t && *t) gameObject().text->text = t;
}

static const bool registered = pw::ScriptClass<LocalizedText>("LocalizedText")
                                   .field("phrase", &LocalizedText::phrase)
                                   .field("en", &LocalizedText::en)
                                   .field("es", &LocalizedText::es)
                                   .field("pt", &LocalizedText::pt);
