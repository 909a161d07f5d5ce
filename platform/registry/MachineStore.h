#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/registry/Tree.h"

// The local machine's registry, which this system only reads: the one key the editor asks for,
// the list of installed fonts, made from the fonts fontconfig knows.
namespace Registry {

// Value names "<FAMILY>[ BOLD][ ITALIC] (TRUETYPE)" (or " (OPENTYPE)" for CFF outlines), each a
// kString holding the bare file name of the face, as the target platform's own list has them.
constexpr const char* kInstalledFontsKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// A store over a fixed tree that refuses every change.
class ReadOnlyStore : public Store {
public:
    explicit ReadOnlyStore(Tree tree) : tree_(std::move(tree)) {}

    std::optional<Data> ReadValue(const std::string& key, const std::string& name) override;
    bool WriteValue(const std::string&, const std::string&, const Data&) override { return false; }
    bool DeleteValue(const std::string&, const std::string&) override { return false; }
    bool DeleteKey(const std::string&) override { return false; }
    std::vector<std::string> SubkeyNames(const std::string& key) override { return tree_.SubkeyNames(key); }
    std::vector<std::string> ValueNames(const std::string& key) override { return tree_.ValueNames(key); }

private:
    const Tree tree_;
};

// One installed face, as fontconfig describes it.
struct InstalledFace {
    std::string family;
    bool bold = false;
    bool italic = false;
    bool openType = false;  // CFF outlines
    std::string path;       // absolute
};

// The installed-fonts list and the folders its files lie in.
struct InstalledFonts {
    Tree tree;
    // In directory form with one trailing '/', in the order the faces were given, each once.
    std::vector<std::string> folders;
};

// The Windows family names the editor asks for and the free families that stand in for them.
struct FamilyAlias {
    const char* windowsFamily;
    const char* freeFamily;
};
const std::vector<FamilyAlias>& FamilyAliases();

// [any-thread] ASCII letters upper-cased, other bytes kept: how list names are compared.
std::string AsciiUpper(std::string text);

// [any-thread] The list made from faces in this order; a name already listed keeps its first file.
InstalledFonts MakeInstalledFonts(const std::vector<InstalledFace>& faces);

// [any-thread] Asks fontconfig: first each alias's four styles under its Windows name (a style
// only when the family has a face of that style of its own, never a synthesised one), then every
// regular, bold, italic and bold italic face under its own family name, by path. Empty when
// fontconfig cannot be started.
std::vector<InstalledFace> QueryInstalledFaces();

// [any-thread] The machine store: the installed-fonts list made from QueryInstalledFaces on first
// use, or what SetLocalMachine installed.
std::shared_ptr<Store> LocalMachine();
// [any-thread] The folders of the installed-fonts list's files, matching LocalMachine().
std::vector<std::string> LocalMachineFontFolders();
// [any-thread] Replaces both (tests plant a fake list and folder); a null store returns to the
// fontconfig list.
void SetLocalMachine(std::shared_ptr<Store> store, std::vector<std::string> fontFolders = {});

}  // namespace Registry
