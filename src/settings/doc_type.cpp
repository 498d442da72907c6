/*
 * Registers and removes Korvale's shell file type through a KeyStore opened on the class root.
 * Registering writes the type key's name, icon and open command first, then points the extension
 * at the type. Unregistering deletes the type tree, then either restores the saved earlier owner
 * or deletes the extension key.
 */
#include "settings/doc_type.h"

#include <algorithm>
#include <cctype>

namespace kvl {
namespace {

constexpr char kExtension[] = ".kvl";
constexpr char kType[] = "Korvale.kvl";
constexpr char kBackValue[] = "Korvale back";

void SetDefault(KeyStore& classes, const std::string& path, const std::string& value) {
  if (auto key = classes.OpenKey(path, true)) key->WriteText("", value);
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

void RegisterDocumentType(KeyStore& classes, const DocumentTypeTexts& texts) {
  const std::string type = kType;
  const std::string program = "\"" + texts.ProgramPath + "\"";
  SetDefault(classes, type, texts.TypeName);
  SetDefault(classes, type + "\\DefaultIcon", program + ",1");
  SetDefault(classes, type + "\\shell", "open");
  SetDefault(classes, type + "\\shell\\open", texts.OpenVerb);
  // %1 is quoted so that a document path with spaces reaches the program as one argument.
  SetDefault(classes, type + "\\shell\\open\\Command", program + " \"%1\"");

  auto key = classes.OpenKey(kExtension, true);
  if (!key) return;
  if (auto earlier = key->ReadText("")) {
    // The comparison ignores letter case so that registering again does not save Korvale's own
    // type as the earlier owner, which unregistering would then restore.
    if (Upper(*earlier) != Upper(type)) key->WriteText(kBackValue, *earlier);
  }
  key->WriteText("Content Type", "application/kvl");
  key->WriteText("", type);
}

void UnregisterDocumentType(KeyStore& classes) {
  if (classes.KeyExists(kType)) classes.DeleteKeyTree(kType);
  if (auto key = classes.OpenKey(kExtension, true)) {
    if (auto back = key->ReadText(kBackValue)) {
      key->WriteText("", *back);
      key->DeleteValue(kBackValue);
      return;
    }
  }
  if (classes.KeyExists(kExtension)) classes.DeleteKeyTree(kExtension);
}

}  // namespace kvl
