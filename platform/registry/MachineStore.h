#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/registry/Tree.h"

// The local machine's registry, which this system only reads: the one key the editor asks for,
// the list of installed fonts, made from the faces of the query the editor's graphics installs
// (SetInstalledFaceQuery): the layer knows no font library of its own.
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

// One installed face, as the font library describes it.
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

// The installed faces in list order, from the machine's font library.
using InstalledFaceQuery = std::vector<InstalledFace> (*)();
// [any-thread] Installs the query the machine's own list is made from (null: an empty list). A list
// made by another query is made afresh on next use; a store SetLocalMachine planted stays.
void SetInstalledFaceQuery(InstalledFaceQuery query);

// [any-thread] The machine store: the installed-fonts list made from the installed query on first
// use (empty without one), or what SetLocalMachine installed.
std::shared_ptr<Store> LocalMachine();
// [any-thread] The folders of the installed-fonts list's files, matching LocalMachine().
std::vector<std::string> LocalMachineFontFolders();
// [any-thread] Replaces both (tests plant a fake list and folder); a null store returns to the
// list made by the installed query.
void SetLocalMachine(std::shared_ptr<Store> store, std::vector<std::string> fontFolders = {});

}  // namespace Registry
