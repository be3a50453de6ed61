/*
 * Writes a parsed scene document back out as text in one fixed layout. formatSceneText checks the
 * text strictly, parses it again and hands it to formatSceneJson, which starts the recursive
 * write. That function appends to one string and passes down the indent and the columns already
 * used on the line, from which a plain list decides whether it stays on one line.
 */
#include "engine/scene/scene_json.h"

#include "pollywick/json_file.h"

namespace pw {

namespace {

using ojson = nlohmann::ordered_json;

// Strict, so a string that is not valid UTF-8 throws and is not quietly changed.
std::string scalar(const ojson& v) { return v.dump(-1, ' ', false, ojson::error_handler_t::strict); }

// A list is plain when nothing in it holds an object, and lists in it hold
// only scalars: a point, a key [time, value], a colour.
bool plain(const ojson& a) {
  for (const ojson& e : a) {
    if (e.is_object()) return false;
    if (e.is_array())
      for (const ojson& x : e)
        if (x.is_structured()) return false;
  }
  return true;
}

std::string inlineList(const ojson& a) {
  std::string out = "[";
  for (size_t i = 0; i < a.size(); ++i) {
    if (i) out += ", ";
    out += a[i].is_array() ? inlineList(a[i]) : scalar(a[i]);
  }
  return out + "]";
}

void write(const ojson& v, size_t indent, size_t column, std::string& out) {
  const std::string pad(indent, ' ');
  if (v.is_object()) {
    if (v.empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    size_t i = 0;
    for (auto it = v.begin(); it != v.end(); ++it, ++i) {
      std::string key = pad + " " + scalar(ojson(it.key())) + ": ";
      out += key;
      write(*it, indent + 1, key.size(), out);
      out += i + 1 < v.size() ? ",\n" : "\n";
    }
    out += pad + "}";
  } else if (v.is_array()) {
    if (v.empty()) {
      out += "[]";
      return;
    }
    if (plain(v)) {
      std::string one = inlineList(v);
      // The extra 1 leaves room for a comma after the list: from column 100 a list of 19
      // characters fits in 120, one of 20 does not.
      if (column + one.size() + 1 <= kSceneLineWidth) {
        out += one;
        return;
      }
      // Filled: as many a line as fit, one space further in.
      out += "[\n";
      std::string line = pad + " ";
      for (size_t i = 0; i < v.size(); ++i) {
        std::string e = (v[i].is_array() ? inlineList(v[i]) : scalar(v[i])) + (i + 1 < v.size() ? "," : "");
        // A line longer than its padding already has an entry, so an entry too wide for the limit
        // is still written, alone.
        if (line.size() > indent + 1 && line.size() + 1 + e.size() > kSceneLineWidth) {
          out += line + "\n";
          line = pad + " ";
        }
        line += (line.size() > indent + 1 ? " " : "") + e;
      }
      out += line + "\n" + pad + "]";
      return;
    }
    out += "[\n";
    for (size_t i = 0; i < v.size(); ++i) {
      out += pad + " ";
      write(v[i], indent + 1, indent + 1, out);
      out += i + 1 < v.size() ? ",\n" : "\n";
    }
    out += pad + "]";
  } else {
    out += scalar(v);
  }
}

}  // namespace

std::string formatSceneJson(const ojson& doc) {
  std::string out;
  write(doc, 0, 0, out);
  return out + "\n";
}

bool formatSceneText(const std::string& file, const std::string& text, std::string& out, std::string& error) {
  nlohmann::json strict;
  if (!parseJsonStrict(file, text, strict, error)) return false;
  // nlohmann::json sorts its keys, so the strict document cannot be written out; ordered_json
  // keeps the file's order.
  out = formatSceneJson(ojson::parse(text));
  return true;
}

}  // namespace pw
