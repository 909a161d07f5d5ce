/*
 * Tests a registry kept in a text file from the inside out: the tree of keys and values in memory,
 * its text form, the store that loads and saves that text, and the choice of the default folder. A
 * write goes from the store into a tree, from there into text and then over the file; a read takes
 * the opposite way. Tests often open a second store over the same folder, because that shows what
 * is on disk rather than what the first one remembers. A hook asked at the steps of a save lets a
 * test count saves, make a step fail or kill the process there.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/FileStore.h"
#include "platform/registry/Registry.h"
#include "platform/registry/StoreText.h"
#include "platform/registry/Tree.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TextMutation.h"

namespace {

using Registry::Data;
using Registry::FileStore;
using Registry::Tree;
namespace fs = std::filesystem;

// Reads in binary so that damaged bytes compare exactly. A file that cannot be opened gives an
// empty string, not an error.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole content, and the stream closes on return, so a store opened afterwards sees
// all of it.
void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Directory order is unspecified, hence the sort before lists are compared. Hidden names are
// included, which is how the lock file and leftover temporaries become visible.
std::vector<std::string> FolderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Lays the number out lowest byte first, whatever the machine's own order: 800 is 0x320 and
// becomes 20 03 00 00.
Data Dword(uint32_t value)
{
    return Data{Registry::kDword,
                {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                 static_cast<uint8_t>(value >> 24)}};
}

// A scratch folder per test; stores made over it count what they report.
class FileStoreTest : public ::testing::Test {
protected:
    // The report callback holds a pointer to the fixture, so a store made with these options must
    // not outlive the test. Without a hook the save steps run undisturbed.
    FileStore::Options Options(std::function<bool(FileStore::SaveStep)> failStep = {})
    {
        return FileStore::Options{folder_.string(), [this](const std::string& text) { reports_.push_back(text); },
                                  std::move(failStep)};
    }
    fs::path StorePath() const { return folder_ / FileStore::kFileName; }

    TestSupport::ScratchFolder scratch_{"qx-registry-test"};
    // Initialised from scratch_, so it has to stay declared after it.
    fs::path folder_ = scratch_.Path();
    // One entry per report, in order; tests use its size to check that trouble is told once and
    // not on every access.
    std::vector<std::string> reports_;
};

// The format is ours but it is what users' settings are kept in: a small store's exact text.
TEST(StoreText, WritesTheDocumentedLayout)
{
    Tree tree;
    tree.Write("SOFTWARE\\Tavrion", "Width", Dword(800));
    tree.Write("SOFTWARE\\Tavrion", "Name \"x\" 100%", Data{Registry::kBinary, {}});
    tree.Write("", "", Data{Registry::kString, {0x41, 0, 0, 0}});

    // The root is a "key" line without names, and a value without bytes is written as "-". A quote
    // becomes %22 and a percent sign %25, while spaces stay. "Name" precedes "Width" although it
    // was written later, so the text does not follow the order of the writes.
    EXPECT_EQ(Registry::StoreText::Write(tree),
              "QxRegistry 1\n"
              "key\n"
              "value \"\" 1 41000000\n"
              "key \"SOFTWARE\"\n"
              "key \"SOFTWARE\" \"Tavrion\"\n"
              "value \"Name %22x%22 100%25\" 3 -\n"
              "value \"Width\" 4 20030000\n"
              "end\n");
}

TEST(StoreText, KeepsAwkwardNamesAndBytes)
{
    std::vector<uint8_t> everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.push_back(static_cast<uint8_t>(i));
    Tree tree;
    // The explicit length of 10 keeps the NUL and what follows it in the name; as a plain C string
    // it would end after "nul".
    tree.Write("A key with spaces\\Grüße \"quoted\"", std::string("nul\0inside", 10),
               Data{Registry::kBinary, everyByte});
    // The name holds a literal "%41", which must come back as those three characters. If the
    // percent sign were not escaped on writing, the reader would turn them into "A".
    tree.Write("Lines\\a/b", "line\nbreak\ttab\x7f%41", Data{0xFFFFFFFFu, {}});
    tree.Write("Lines\\a/b", "", Data{Registry::kQword, std::vector<uint8_t>(8, 0xFF)});
    // An empty key is kept too.
    tree.CreateKey({"Empty"});

    const auto read = Registry::StoreText::Read(Registry::StoreText::Write(tree));
    EXPECT_TRUE(read.Whole()) << read.damage;
    // Compares whole trees, so a lost empty key or a changed type would be noticed as well as
    // wrong bytes.
    EXPECT_TRUE(read.tree == tree);
}

TEST(StoreText, ReportsEveryDefectItDoesNotWrite)
{
    // A valid start with one key, so that a row built on it has just the defect that follows.
    const std::string head = "QxRegistry 1\nkey \"K\"\n";
    struct Case {
        const char* what;
        std::string text;
    };
    // Rows sit right at the edge of what is allowed: 4294967296 is one more than the largest
    // 32-bit type, and "010" is one digit short of two bytes.
    const Case cases[] = {
        {"empty", ""},
        {"other format", "QxRegistry 2\nkey\nend\n"},
        {"cut short before end", head},
        {"cut inside the last line", head + "value \"v\" 4 0100"},
        {"text after end", head + "end\nkey\n"},
        {"a second end", head + "end\nend\n"},
        {"value before any key", "QxRegistry 1\nvalue \"v\" 4 01000000\nend\n"},
        {"unknown line", head + "val \"v\" 4 01\nend\n"},
        {"carriage return", "QxRegistry 1\r\nkey\nend\n"},
        {"bad escape", head + "value \"%4G\" 4 01000000\nend\n"},
        {"cut escape", head + "value \"%4\" 4 01000000\nend\n"},
        {"raw control byte in a name", head + "value \"a\tb\" 4 01000000\nend\n"},
        {"raw NUL in a name", head + "value \"a" + '\0' + "b\" 4 01000000\nend\n"},
        {"unclosed quote", head + "value \"v 4 01000000\nend\n"},
        {"odd number of hex digits", head + "value \"v\" 4 010\nend\n"},
        {"not hex", head + "value \"v\" 4 0x\nend\n"},
        {"no bytes field", head + "value \"v\" 4\nend\n"},
        {"type beyond 32 bits", head + "value \"v\" 4294967296 -\nend\n"},
        {"negative type", head + "value \"v\" -4 -\nend\n"},
        {"trailing space", head + "value \"v\" 4 01000000 \nend\n"},
        {"empty key name", "QxRegistry 1\nkey \"\"\nend\n"},
        {"separator in a key name", "QxRegistry 1\nkey \"a\\b\"\nend\n"},
        {"key names without a space", "QxRegistry 1\nkey\"a\"\nend\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = Registry::StoreText::Read(c.text);
        EXPECT_FALSE(read.Whole());
        // A damaged value must be absent, not shortened. In the row cut inside the last line,
        // "0100" is good hex for two bytes, yet taking it would turn a four-byte number into
        // something else.
        EXPECT_TRUE(read.tree.Find("K", "v") == nullptr);
    }
    // Only the end may lack its newline.
    const auto unterminated = Registry::StoreText::Read(head + "value \"v\" 4 01000000\nend");
    EXPECT_TRUE(unterminated.Whole()) << unterminated.damage;
    // Read as a full value: the missing newline after "end" costs nothing before it.
    EXPECT_EQ(*unterminated.tree.Find("K", "v"), Dword(1));
}

// One bad line costs that line (and the values of a key that cannot be made), never the entries
// around it: machine-wide settings must not revert for one stray byte.
TEST(StoreText, KeepsTheWellFormedEntriesAroundADefect)
{
    // Makes a single key line of 100000 nested names, far past the depth the tree accepts.
    const std::string deep = [] {
        std::string line = "key";
        for (int i = 0; i < 100000; ++i)
            line += " \"k\"";
        return line;
    }();
    struct Case {
        const char* what;
        std::string bad;
        std::string damage;
    };
    const Case cases[] = {
        {"unknown line", "val \"v\" 4 01\n", "line 5: unknown line"},
        {"NUL in a value name", std::string("value \"a") + '\0' + "\" 4 01000000\n", "line 5: bad value name"},
        {"bad key name", "key \"\"\nvalue \"lost\" 4 01000000\n", "line 5: bad key name (2 lines skipped)"},
        {"key nested too deep", deep + "\nvalue \"lost\" 4 01000000\n",
         "line 5: key nested too deep (2 lines skipped)"},
        {"text after the end", "end\n", "line 6: text after the end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "QxRegistry 1\nkey \"A\"\nvalue \"before\" 4 01000000\nkey \"W\"\n" + c.bad +
                                 "key \"B\"\nvalue \"after\" 4 02000000\nend\n";
        const auto read = Registry::StoreText::Read(text);
        EXPECT_EQ(read.damage, c.damage);
        EXPECT_EQ(*read.tree.Find("A", "before"), Dword(1));
        // Holds for the early "end" too: entries behind it are reported as damage but still read.
        EXPECT_EQ(*read.tree.Find("B", "after"), Dword(2));
        // A value below a refused key must not slip into W, the last key that could be made. That
        // is why those rows count two skipped lines.
        EXPECT_TRUE(read.tree.Find("W", "lost") == nullptr);
        // A, W and B. W holds no values, yet it is a key of its own.
        EXPECT_EQ(read.tree.SubkeyNames("").size(), 3u);
    }
}

// Trees of the deepest allowed path are copied, compared, written, read and freed without using
// the stack per level; a deeper path is refused.
TEST(RegistryTree, HoldsKeysAsDeepAsItsBoundAndRefusesDeeper)
{
    // The leading separator adds no key, so the path names exactly kMaxDepth nested keys.
    std::string path;
    for (std::size_t i = 0; i < Tree::kMaxDepth; ++i)
        path += "\\k";
    Tree tree;
    ASSERT_TRUE(tree.Write(path, "v", Dword(7)));
    EXPECT_FALSE(tree.Write(path + "\\k", "v", Dword(7)));
    // The bound has to hold on this way in as well, where the names come as a list and not as a
    // path.
    EXPECT_EQ(tree.CreateKey(std::vector<std::string>(Tree::kMaxDepth + 1, "k")), nullptr);

    const Tree copy = tree;
    EXPECT_TRUE(copy == tree);
    const auto read = Registry::StoreText::Read(Registry::StoreText::Write(copy));
    EXPECT_TRUE(read.Whole()) << read.damage;
    EXPECT_EQ(*read.tree.Find(path, "v"), Dword(7));
}

// A settings file is outside data: damaged copies never crash the reader, and what it reads from a
// cut copy is exactly what the whole one holds.
TEST(StoreText, SurvivesMutatedAndTruncatedFiles)
{
    Tree tree;
    tree.Write("SOFTWARE\\Tavrion", "Width", Dword(800));
    tree.Write("SOFTWARE\\Tavrion\\Window", "Title %", Data{Registry::kString, {0x41, 0, 0x42, 0, 0, 0}});
    tree.Write("SOFTWARE\\Tavrion\\Window", "", Data{Registry::kBinary, {1, 2, 3, 4, 5}});
    const std::string good = Registry::StoreText::Write(tree);

    // The fixed seed gives the same mutations on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    // Mixes characters the format is built from with some it refuses in raw form, so many damaged
    // copies stay close to valid and get far into the reader. The literal is split because \x7f
    // would otherwise take the digits after it into the escape.
    const std::string alphabet =
        "\"%\\\n \x01\x7f"
        "0123456789abcdefkeyvalueend";
    // Results are dropped on purpose: a random change may still leave a valid file, so surviving
    // the read is all that is asked.
    for (int round = 0; round < 4000; ++round) {
        std::string text = good;
        TestSupport::MutateText(text, random, alphabet);
        (void)Registry::StoreText::Read(text);
    }
    // Stops before the cut that would remove just the last newline, since that text still counts
    // as whole.
    for (std::size_t length = 0; length + 1 < good.size(); ++length) {
        SCOPED_TRACE(length);
        const auto read = Registry::StoreText::Read(good.substr(0, length));
        EXPECT_FALSE(read.Whole());
        // What a cut copy does yield must match the original, so no value may appear with fewer
        // bytes than it was written with.
        for (const std::string key : {"SOFTWARE\\Tavrion", "SOFTWARE\\Tavrion\\Window"}) {
            for (const std::string& name : read.tree.ValueNames(key))
                EXPECT_EQ(*read.tree.Find(key, name), *tree.Find(key, name));
        }
    }
}

TEST(RegistryTree, NamesIgnoreAsciiCaseAndKeepTheirFirstSpelling)
{
    Tree tree;
    tree.Write("Software\\Tavrion", "Width", Dword(1));
    tree.Write("SOFTWARE\\TAVRION", "WIDTH", Dword(2));

    ASSERT_NE(tree.Find("software\\tavrion", "width"), nullptr);
    // The second write found the same value in spite of its spelling: the data went from 1 to 2,
    // and no second entry was made.
    EXPECT_EQ(*tree.Find("software\\tavrion", "width"), Dword(2));
    EXPECT_EQ(tree.SubkeyNames(""), std::vector<std::string>{"Software"});
    EXPECT_EQ(tree.ValueNames("SOFTWARE\\Tavrion"), std::vector<std::string>{"Width"});
    // Separators at the ends and doubled ones do not make keys of their own.
    EXPECT_NE(tree.Find("\\Software\\\\Tavrion\\", "Width"), nullptr);
}

TEST(RegistryTree, DeletesOnlyKeysWithoutSubkeys)
{
    Tree tree;
    tree.Write("A\\B", "v", Dword(1));
    tree.Write("A", "w", Dword(2));

    // Refused because of the subkey B, and the refusal must leave A's own value in place.
    EXPECT_FALSE(tree.DeleteKey("A"));
    EXPECT_NE(tree.Find("A", "w"), nullptr);
    // The empty path is the root, which cannot be deleted.
    EXPECT_FALSE(tree.DeleteKey(""));
    EXPECT_FALSE(tree.DeleteKey("A\\Missing"));
    EXPECT_TRUE(tree.DeleteKey("a\\b"));
    EXPECT_TRUE(tree.SubkeyNames("A").empty());
    // Possible now that B is gone, although A still holds the value w: subkeys stand in the way of
    // a deletion, values do not.
    EXPECT_TRUE(tree.DeleteKey("A"));
    EXPECT_TRUE(tree.SubkeyNames("").empty());
    EXPECT_FALSE(tree.DeleteValue("A", "w"));
}

TEST_F(FileStoreTest, KeepsValuesForTheNextStore)
{
    {
        // The inner scope ends this store before the next one opens, so the values can only come
        // from the file.
        FileStore store(Options());
        EXPECT_TRUE(store.WriteValue("SOFTWARE\\Tavrion\\Window", "Width", Dword(800)));
        EXPECT_TRUE(store.WriteValue("SOFTWARE\\Tavrion", "Blob", Data{Registry::kBinary, {}}));
    }
    FileStore again(Options());
    EXPECT_EQ(again.ReadValue("SOFTWARE\\Tavrion\\Window", "Width"), Dword(800));
    // A value without bytes is still a value; it must not be confused with a missing one, which
    // reads as nullopt.
    EXPECT_EQ(again.ReadValue("SOFTWARE\\Tavrion", "Blob"), (Data{Registry::kBinary, {}}));
    EXPECT_EQ(again.SubkeyNames("SOFTWARE\\Tavrion"), std::vector<std::string>{"Window"});
    EXPECT_EQ(again.ReadValue("SOFTWARE\\Tavrion", "Missing"), std::nullopt);
    // Starting without a file is normal and must not be reported as damage.
    EXPECT_TRUE(reports_.empty());
}

TEST_F(FileStoreTest, ChangesThatFindNothingWriteNothing)
{
    FileStore store(Options());
    EXPECT_FALSE(store.DeleteValue("K", "v"));
    EXPECT_FALSE(store.DeleteKey("K"));
    // Even the first file must not be created by a change that changed nothing.
    EXPECT_FALSE(fs::exists(StorePath()));
    EXPECT_TRUE(store.ReadValue("K", "v") == std::nullopt);
}

// Settings are written again on every start with the values they already hold: those writes
// must not save (each save syncs the disk twice).
TEST_F(FileStoreTest, ValuesWrittenAsTheyStandSaveNothing)
{
    int saves = 0;
    FileStore store(Options([&](FileStore::SaveStep step) {
        // Counts one step per save; returning false lets the save go on.
        saves += step == FileStore::SaveStep::Write;
        return false;
    }));
    ASSERT_TRUE(store.WriteValue("K", "v", Dword(1)));
    ASSERT_EQ(saves, 1);
    // The rows run in order on one store, so each is judged against what the earlier ones left.
    // "V" finds the value v and changes nothing, while the same four bytes under another type are
    // a change and must be saved.
    const struct {
        const char* name;
        Data data;
        int saves;
    } cases[] = {
        {"v", Dword(1), 0}, {"V", Dword(1), 0}, {"v", Data{Registry::kBinary, {1, 0, 0, 0}}, 1},
        {"v", Dword(2), 1}, {"w", Dword(2), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        saves = 0;
        EXPECT_TRUE(store.WriteValue("K", c.name, c.data));
        EXPECT_EQ(saves, c.saves);
        // Reads through a new store, which shows that a skipped save left the right data on disk
        // as well.
        EXPECT_EQ(FileStore(Options()).ReadValue("K", c.name), c.data);
    }
}

// A save that fails at any step, as a crash or a full disk would make it, leaves the previous
// store on disk and in memory, and no temporary behind.
TEST_F(FileStoreTest, FailedSaveKeepsThePreviousStore)
{
    for (const auto step : {FileStore::SaveStep::Write, FileStore::SaveStep::Sync, FileStore::SaveStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        // Stays false while the starting value is written, so there is a good store to fall back
        // on; the hook sees the later change because it captures by reference.
        bool failing = false;
        // Fails the chosen step alone. The steps before it really happen, so a later failure has a
        // temporary file to clean up.
        FileStore store(Options([&](FileStore::SaveStep asked) { return failing && asked == step; }));
        ASSERT_TRUE(store.WriteValue("K", "v", Dword(1)));
        const std::string before = ReadFile(StorePath());
        const auto entriesBefore = FolderEntries(folder_);

        failing = true;
        EXPECT_FALSE(store.WriteValue("K", "v", Dword(2)));
        EXPECT_FALSE(store.WriteValue("K", "other", Dword(3)));
        // The value exists, but the deletion could not be saved, so it must be reported as failed
        // and undone in memory.
        EXPECT_FALSE(store.DeleteValue("K", "v"));

        EXPECT_EQ(ReadFile(StorePath()), before);
        EXPECT_EQ(FolderEntries(folder_), entriesBefore);
        // Had the failed changes stayed in memory, this store would disagree with the file and
        // might save them with its next change.
        EXPECT_EQ(store.ReadValue("K", "v"), Dword(1));
        EXPECT_EQ(store.ReadValue("K", "other"), std::nullopt);
        EXPECT_EQ(FileStore(Options()).ReadValue("K", "v"), Dword(1));
    }
}

// The process really dies while saving: just before the new store would replace the old one.
TEST_F(FileStoreTest, KilledWhileSavingLeavesThePreviousStore)
{
    {
        FileStore store(Options());
        ASSERT_TRUE(store.WriteValue("K", "v", Dword(1)));
    }
    const std::string before = ReadFile(StorePath());

    // The statement runs in a child process, so the kill does not end the test program, while the
    // files it leaves stay in the shared folder. The exit(0) is reached only if the save never
    // asks for the rename step, and the check for SIGKILL then fails.
    EXPECT_EXIT(
        {
            FileStore dying(Options([](FileStore::SaveStep step) {
                // SIGKILL cannot be caught and runs no destructors, so no cleanup can hide the
                // temporary file.
                if (step == FileStore::SaveStep::Rename)
                    std::raise(SIGKILL);
                return false;
            }));
            dying.WriteValue("K", "v", Dword(2));
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");

    EXPECT_EQ(ReadFile(StorePath()), before);
    FileStore after(Options());
    EXPECT_EQ(after.ReadValue("K", "v"), Dword(1));
    // The next save clears away the dead process's temporary.
    EXPECT_GT(FolderEntries(folder_).size(), 2u);
    ASSERT_TRUE(after.WriteValue("K", "v", Dword(3)));
    // The lock file stays beside the store between saves. These two names are the whole normal
    // content, which is why more than two entries above meant a leftover.
    EXPECT_EQ(FolderEntries(folder_),
              (std::vector<std::string>{std::string(".") + FileStore::kFileName + ".lock", FileStore::kFileName}));
}

// Two stores over one folder stand for two processes.
TEST_F(FileStoreTest, FollowsAndKeepsWhatAnotherProcessSaved)
{
    FileStore first(Options());
    // Opened before anything is saved, so it must notice the file that appears later and not rely
    // on its first look.
    FileStore second(Options());
    ASSERT_TRUE(first.WriteValue("K", "a", Dword(1)));
    EXPECT_EQ(second.ReadValue("K", "a"), Dword(1));

    ASSERT_TRUE(second.WriteValue("K", "a", Dword(2)));
    EXPECT_EQ(first.ReadValue("K", "a"), Dword(2));

    // A change starts from the disk, not from what this store read before.
    ASSERT_TRUE(second.WriteValue("K", "b", Dword(3)));
    ASSERT_TRUE(first.WriteValue("K", "c", Dword(4)));
    FileStore third(Options());
    // Had the first store saved only what it last read, which lacked b, just a and c would be left
    // here.
    EXPECT_EQ(third.ValueNames("K"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(FileStoreTest, ThreadsSharingAStoreLoseNoWrite)
{
    FileStore store(Options());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while threads run;
        // the store is shared by reference, as that sharing is what is tested.
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 25; ++i)
                store.WriteValue("K", std::to_string(t) + "-" + std::to_string(i), Dword(i));
        });
    }
    // All threads have to be finished before the count, or writes could still be on their way.
    for (auto& thread : threads)
        thread.join();
    // Four threads with 25 names each, none of them alike, so one lost write would make the count
    // fall short of 100.
    EXPECT_EQ(FileStore(Options()).ValueNames("K").size(), 100u);
}

// A burst of settings costs one save; what another process saved meanwhile is kept beside it.
TEST_F(FileStoreTest, ABurstOfChangesIsSavedOnceAtItsEnd)
{
    int saves = 0;
    FileStore store(Options([&](FileStore::SaveStep step) {
        saves += step == FileStore::SaveStep::Write;
        return false;
    }));
    ASSERT_TRUE(store.WriteValue("K", "first", Dword(1)));
    ASSERT_EQ(saves, 1);
    {
        const Registry::Burst outer(store);
        {
            // Bursts nest. The end of this inner one must not save, which the count of 1 further
            // down confirms.
            const Registry::Burst inner(store);
            for (uint32_t i = 0; i < 100; ++i)
                ASSERT_TRUE(store.WriteValue("K\\Many", "v" + std::to_string(i), Dword(i)));
            EXPECT_TRUE(store.DeleteValue("K", "first"));
        }
        // Another process saves in the middle of the burst; reads here still see the burst's own.
        ASSERT_TRUE(FileStore(Options()).WriteValue("Other", "v", Dword(7)));
        EXPECT_EQ(store.ReadValue("K\\Many", "v42"), Dword(42));
        // The other process's value is visible although this store still holds unsaved changes:
        // both are combined for the read.
        EXPECT_EQ(store.ReadValue("Other", "v"), Dword(7));
        EXPECT_EQ(saves, 1);
    }
    // The outer burst's end makes the single save for 101 changes, the 100 writes and the
    // deletion.
    EXPECT_EQ(saves, 2);
    FileStore again(Options());
    EXPECT_EQ(again.ValueNames("K\\Many").size(), 100u);
    EXPECT_EQ(again.ReadValue("K", "first"), std::nullopt);
    EXPECT_EQ(again.ReadValue("Other", "v"), Dword(7));
}

TEST_F(FileStoreTest, DamagedFileIsReportedOnceAndKeptAside)
{
    // The fourth line breaks off inside its bytes, while the third is sound and has to survive.
    const std::string damaged = "QxRegistry 1\nkey \"K\"\nvalue \"good\" 4 01000000\nvalue \"v\" 4 0100";
    WriteFile(StorePath(), damaged);

    FileStore store(Options());
    EXPECT_EQ(store.ReadValue("K", "v"), std::nullopt);
    EXPECT_EQ(store.ValueNames("K"), std::vector<std::string>{"good"});
    EXPECT_EQ(reports_.size(), 1u);
    // Reading alone never touches the damaged file; it is put aside only when a write needs its
    // place.
    EXPECT_EQ(ReadFile(StorePath()), damaged);

    ASSERT_TRUE(store.WriteValue("K", "w", Dword(2)));
    // The write meets the same damage again and must not report it a second time.
    EXPECT_EQ(reports_.size(), 1u);
    const std::string aside = StorePath().string() + ".corrupt";
    EXPECT_EQ(ReadFile(aside), damaged);
    // The readable value was carried over into the new file along with the written one.
    EXPECT_EQ(FileStore(Options()).ValueNames("K"), (std::vector<std::string>{"good", "w"}));
    // The user hears of it once, with where the damaged file went.
    const std::string notice = store.TakeDamageNotice();
    EXPECT_NE(notice.find("line 4: cut short"), std::string::npos) << notice;
    EXPECT_NE(notice.find(aside), std::string::npos) << notice;
    // Taking the notice clears it, so it cannot be shown twice.
    EXPECT_EQ(store.TakeDamageNotice(), "");

    // A second damaged file does not take the first one's place.
    WriteFile(StorePath(), "garbage");
    ASSERT_TRUE(store.WriteValue("K", "x", Dword(3)));
    EXPECT_EQ(reports_.size(), 2u);
    EXPECT_EQ(ReadFile(aside), damaged);
    // The name already taken gets a number added, so both damaged files remain available.
    EXPECT_EQ(ReadFile(aside + ".1"), "garbage");
    EXPECT_NE(store.TakeDamageNotice().find(aside + ".1"), std::string::npos);
}

// A FIFO would block the open until a writer came; a directory cannot be read. Neither is opened
// for reading, nor written over.
TEST_F(FileStoreTest, NonRegularFilesAreNeitherOpenedNorWrittenOver)
{
    // The store's own path is made a pipe, so both the read and the write below would hang if they
    // simply opened it.
    ASSERT_EQ(::mkfifo(StorePath().c_str(), 0600), 0);
    FileStore store(Options());
    EXPECT_EQ(store.ReadValue("K", "v"), std::nullopt);
    EXPECT_FALSE(store.WriteValue("K", "v", Dword(1)));
    // The failed read and the refused write together make one report.
    EXPECT_EQ(reports_.size(), 1u);
    EXPECT_TRUE(fs::is_fifo(StorePath()));
}

TEST_F(FileStoreTest, FileThatCannotBeReadIsNeverWrittenOver)
{
    // A directory in the file's place is unreadable even for root, whom permission bits would not
    // stop.
    fs::create_directory(StorePath());
    fs::path inside = StorePath() / "kept";
    WriteFile(inside, "x");

    FileStore store(Options());
    EXPECT_EQ(store.ReadValue("K", "v"), std::nullopt);
    EXPECT_FALSE(store.WriteValue("K", "v", Dword(1)));
    // Tried twice, because a store that took the first refusal for an empty registry might write
    // on the second attempt.
    EXPECT_FALSE(store.WriteValue("K", "v", Dword(1)));
    EXPECT_EQ(reports_.size(), 1u);
    EXPECT_EQ(ReadFile(inside), "x");
}

TEST_F(FileStoreTest, MutatedFilesReadWhatIsWellFormedInThem)
{
    Tree tree;
    tree.Write("SOFTWARE\\Tavrion", "Width", Dword(800));
    tree.Write("SOFTWARE\\Tavrion\\Window", "Title", Data{Registry::kString, {0x41, 0, 0, 0}});
    const std::string good = Registry::StoreText::Write(tree);

    std::mt19937 random(99);
    for (int round = 0; round < 300; ++round) {
        std::string text = good;
        // Changes one byte in each round; about a third of the rounds also cut the text, possibly
        // down to nothing.
        text[random() % text.size()] = static_cast<char>(random());
        if (random() % 3 == 0)
            text.resize(random() % text.size());
        WriteFile(StorePath(), text);
        // The fixture's list is shared by all rounds, so it is emptied for the count below to
        // cover this round alone.
        reports_.clear();

        FileStore store(Options());
        const auto width = store.ReadValue("SOFTWARE\\Tavrion", "Width");
        // Parses the same text directly and uses the result as the yardstick, since no fixed
        // expectation could fit random damage. The store must agree with it on values, keys and
        // whether to report at all.
        const auto parsed = Registry::StoreText::Read(text);
        EXPECT_EQ(reports_.size(), parsed.Whole() ? 0u : 1u);
        const Data* expected = parsed.tree.Find("SOFTWARE\\Tavrion", "Width");
        EXPECT_EQ(width, expected ? std::optional<Data>(*expected) : std::nullopt);
        EXPECT_EQ(store.SubkeyNames(""), parsed.tree.SubkeyNames(""));
    }
}

TEST_F(FileStoreTest, StoreWithoutAFolderRefusesWrites)
{
    // The empty folder gives the store nowhere to save.
    FileStore store(FileStore::Options{"", {}, {}});
    EXPECT_TRUE(store.Path().empty());
    EXPECT_FALSE(store.WriteValue("K", "v", Dword(1)));
    // The refused value must not linger in memory, where it would look saved until the program
    // ends.
    EXPECT_EQ(store.ReadValue("K", "v"), std::nullopt);
}

// Saves and restores the variables the default folder is made from.
class DefaultFolderTest : public ::testing::Test {
protected:
    // The order matters: saved_ is filled in this order and restored by the same index.
    static constexpr const char* kNames[] = {"QX_REGISTRY_FOLDER", "XDG_CONFIG_HOME", "HOME"};

    // Copies the text at once, since later changes to the environment may invalidate what getenv
    // returned. Unset and empty are kept apart, as the rules treat them as different inputs.
    void SetUp() override
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    // Runs after a failed assertion too, so a test cannot leave its variables behind. Dropping the
    // current user's store makes the next use start from the file store again.
    void TearDown() override
    {
        for (std::size_t i = 0; i < saved_.size(); ++i)
            Set(kNames[i], saved_[i]);
        Registry::SetCurrentUser(nullptr);
    }
    // nullopt removes the variable, while an empty string leaves it set with no content.
    static void Set(const char* name, const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

    std::vector<std::optional<std::string>> saved_;
};

TEST_F(DefaultFolderTest, FollowsTheOverrideThenTheBaseDirectoryRules)
{
    struct Case {
        std::optional<std::string> override, configHome, home;
        std::string expected;
    };
    // The override is used as it stands, whereas the base folder gets "/Tavrion" added. An empty
    // override counts as none, and an empty or relative XDG_CONFIG_HOME falls back to .config
    // below the home folder.
    const Case cases[] = {
        {"/scratch/reg", "/xdg", "/home/u", "/scratch/reg"},
        {std::nullopt, "/xdg", "/home/u", "/xdg/Tavrion"},
        {"", "/xdg", "/home/u", "/xdg/Tavrion"},
        {std::nullopt, std::nullopt, "/home/u", "/home/u/.config/Tavrion"},
        {std::nullopt, "", "/home/u", "/home/u/.config/Tavrion"},
        {std::nullopt, "relative/xdg", "/home/u", "/home/u/.config/Tavrion"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Set("QX_REGISTRY_FOLDER", c.override);
        Set("XDG_CONFIG_HOME", c.configHome);
        Set("HOME", c.home);
        // The folder has to be worked out from the environment on each call; a remembered answer
        // would fail from the second row on.
        EXPECT_EQ(FileStore::DefaultFolder(), c.expected);
    }
}

TEST_F(DefaultFolderTest, CurrentUserIsTheFileStoreUnlessReplaced)
{
    Registry::SetCurrentUser(nullptr);
    // The cast gives null if the current store is of another kind, which the assertion catches
    // before the pointer is used.
    const auto* files = dynamic_cast<FileStore*>(Registry::CurrentUser().get());
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->Path(), FileStore::DefaultFolder() + "/" + FileStore::kFileName);
    // Test programs never reach the settings of the user who runs them: the store lies in the
    // program's scratch home.
    const char* scratch = std::getenv("QX_SCRATCH_HOME");
    ASSERT_NE(scratch, nullptr);
    // The added slash makes the prefix end at a folder name, so a sibling that merely begins with
    // the same letters does not pass.
    EXPECT_EQ(FileStore::DefaultFolder().rfind(std::string(scratch) + "/", 0), 0u) << FileStore::DefaultFolder();

    auto replacement = std::make_shared<FileStore>(std::string("/nonexistent"));
    Registry::SetCurrentUser(replacement);
    // Compares pointers: the very store that was set must come back, not one with equal settings.
    EXPECT_EQ(Registry::CurrentUser(), replacement);
}

}  // namespace
