/*
 * Checks the error types and the Result that carries them. An error has a domain, a code, a
 * message with numbered placeholders and a list of arguments kept as text; Description combines
 * the last two while Message stays as given. ErrorVariant holds one of several concrete errors and
 * answers the common Util::Error interface for it, which lets one Result report failures from
 * different domains. A Result holds either a value or an error, and asking for the side it does
 * not hold throws.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "QxBase/Util/Error.h"
#include "QxBase/Util/File.h"
#include "QxBase/Util/Result.h"

namespace {

// A second domain, made the way every concrete error type outside files is made.
class ParseError : public Util::BasicError<ParseError> {
public:
    // The class passes itself to BasicError so that AddArgument can return a ParseError and not
    // just a base type.
    ParseError(int32_t code, const char* message) : BasicError<ParseError>("Parse", code, message) {}
};

std::vector<std::string> Texts(Util::Error::ArgumentList arguments)
{
    std::vector<std::string> texts;
    for (const String& argument : arguments) {
        texts.push_back(argument.Bytes());
    }
    return texts;
}

TEST(FileError, FailedSeekCarriesEverythingButDescribesOnlyTheMessage)
{
    Util::File::Error error(0, "Seek to %1 failed", FilePath("C:\\Data\\take.wav"), 22);
    error.AddArgument(uint64_t{5000});

    EXPECT_EQ(error.Domain(), "File");
    EXPECT_EQ(error.Code(), 0);
    EXPECT_EQ(error.Message(), "Seek to %1 failed");
    EXPECT_EQ(Texts(error.Arguments()), std::vector<std::string>{"5000"});
    EXPECT_EQ(error.Errno(), 22);
    EXPECT_EQ(error.Path().Text(), "C:\\Data\\take.wav");
    EXPECT_EQ(error.Description(), "Seek to 5000 failed");
}

TEST(FileError, ErrnoIsAbsentUnlessGiven)
{
    const Util::File::Error error(3, "Could not get the number of bytes remaining", FilePath("a.bin"));
    // Absence is kept apart from zero, so an errno of 0 that was given explicitly still counts as
    // present.
    EXPECT_FALSE(error.Errno().has_value());
    EXPECT_EQ(error.Description(), "Could not get the number of bytes remaining");
}

TEST(BasicError, DescriptionFillsPlaceholdersInArgumentOrder)
{
    struct Case {
        const char* message;
        std::vector<uint32_t> arguments;
        const char* expected;
    };
    // Arguments are filled in one after another. For "%2 then %1" with 7 and 9, the 7 takes %1 and
    // gives "%2 then 7", then the 9 takes %2 and gives "9 then 7". In "%1 of %1" each argument
    // uses up a single occurrence, so the second one is left for the next argument.
    const Case cases[] = {
        {"Attempt to read %1 bytes, only read %2 bytes", {100, 60}, "Attempt to read 100 bytes, only read 60 bytes"},
        // Each argument goes to the lowest placeholder still present, not to the first one.
        {"%2 then %1", {7, 9}, "9 then 7"},
        // With no placeholder left the argument is appended.
        {"Close failed", {5}, "Close failed5"},
        {"%1 of %1", {1, 2}, "1 of 2"},
        // No arguments: placeholders stay as they are.
        {"Attempt to seek to %1 when not open", {}, "Attempt to seek to %1 when not open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ParseError error(1, c.message);
        for (uint32_t argument : c.arguments) {
            error.AddArgument(argument);
        }
        EXPECT_EQ(error.Description(), c.expected);
        // Filling must not alter the stored message, which keeps its placeholders.
        EXPECT_EQ(error.Message(), c.message);
    }
}

TEST(BasicError, ArgumentsAreDecimalTextsOfTheFullWidth)
{
    ParseError error(0, "");
    // Zero and the largest 32-bit and 64-bit values: going through a signed or narrower type would
    // give -1 or a cut number.
    error.AddArgument(uint32_t{0}).AddArgument(uint32_t{4294967295u}).AddArgument(uint64_t{18446744073709551615u});
    EXPECT_EQ(Texts(error.Arguments()), (std::vector<std::string>{"0", "4294967295", "18446744073709551615"}));
}

TEST(BasicError, NoArgumentsGiveNoPointer)
{
    const ParseError error(0, "x");
    // An empty list is a null pointer with size 0, so code must go by the size before it reads
    // through the pointer.
    EXPECT_EQ(error.Arguments().data(), nullptr);
    EXPECT_EQ(error.Arguments().size(), 0u);
}

TEST(BasicError, ChainingReturnsTheSameConcreteError)
{
    Util::File::Error error(3, "Attempt to read %1 bytes, only read %2 bytes", FilePath("x"), 0);
    Util::File::Error& chained = error.AddArgument(100u).AddArgument(uint64_t{60});
    // The type is checked at compile time: if AddArgument returned a base reference, a chained
    // error would lose its path and errno.
    static_assert(std::is_same_v<decltype(error.AddArgument(1u)), Util::File::Error&>);
    // Equal addresses show that chaining works on the original object and not on a copy.
    EXPECT_EQ(&chained, &error);
    EXPECT_EQ(Texts(error.Arguments()), (std::vector<std::string>{"100", "60"}));
}

TEST(BasicError, CopiesAreIndependent)
{
    Util::File::Error original(4, "Attempt to write %1 bytes, only wrote %2 bytes", FilePath("out.dat"), 28);
    original.AddArgument(100u);
    // Copied after the first argument, so both start with "100" and only the copy receives "60".
    Util::File::Error copy = original;
    copy.AddArgument(60u);

    EXPECT_EQ(original.Arguments().size(), 1u);
    // With one argument, only %1 is replaced and %2 stays visible in the text.
    EXPECT_EQ(original.Description(), "Attempt to write 100 bytes, only wrote %2 bytes");
    EXPECT_EQ(copy.Description(), "Attempt to write 100 bytes, only wrote 60 bytes");
    EXPECT_EQ(copy.Path(), original.Path());
    EXPECT_EQ(copy.Errno(), 28);
}

// Through the interface only, as a caller holding some result's error sees it.
struct Seen {
    std::string domain;
    int32_t code;
    std::string message;
    std::vector<std::string> arguments;
    std::string description;
};

Seen Look(const Util::Error& error)
{
    return {error.Domain().Bytes(), error.Code(), error.Message().Bytes(), Texts(error.Arguments()),
            error.Description().Bytes()};
}

TEST(ErrorVariant, ForwardsEveryOperationToTheHeldError)
{
    using Either = Util::ErrorVariant<ParseError, Util::File::Error>;

    Util::File::Error fileError(0, "Seek to %1 failed", FilePath("C:\\x"), 22);
    fileError.AddArgument(uint64_t{5000});
    ParseError parseError(7, "Unknown value %1");
    parseError.AddArgument(3u);

    const Either fromFile(fileError);
    const Either fromParse(parseError);
    // A plain std::variant is a third way in, besides the two concrete errors; the alternative it
    // holds has to carry over.
    const std::variant<ParseError, Util::File::Error> tagged = fileError;
    const Either fromUnion(tagged);

    struct Case {
        const char* name;
        // Only a reference is kept, so the variants above must outlive the table.
        const Either& held;
        Seen expected;
    };
    const Case cases[] = {
        {"file", fromFile, {"File", 0, "Seek to %1 failed", {"5000"}, "Seek to 5000 failed"}},
        {"parse", fromParse, {"Parse", 7, "Unknown value %1", {"3"}, "Unknown value 3"}},
        {"union", fromUnion, {"File", 0, "Seek to %1 failed", {"5000"}, "Seek to 5000 failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Seen seen = Look(c.held);
        EXPECT_EQ(seen.domain, c.expected.domain);
        EXPECT_EQ(seen.code, c.expected.code);
        EXPECT_EQ(seen.message, c.expected.message);
        EXPECT_EQ(seen.arguments, c.expected.arguments);
        EXPECT_EQ(seen.description, c.expected.description);
    }
    // Details that belong to file errors are reached by taking the concrete type out of the
    // variant.
    EXPECT_EQ(std::get<Util::File::Error>(fromFile.Variant()).Errno(), 22);
}

TEST(ErrorVariant, HoldsItsOwnCopy)
{
    Util::File::Error fileError(2, "Error opening file", FilePath("missing.txt"), 2);
    const Util::ErrorVariant<Util::File::Error> held(fileError);
    // Changing the source after construction must not show in the variant, which is why the list
    // below is still empty.
    fileError.AddArgument(1u);
    EXPECT_EQ(held.Arguments().size(), 0u);
    EXPECT_EQ(held.Description(), "Error opening file");
}

TEST(Result, HoldsAValueOrAnError)
{
    const Util::File::Error openFailed(2, "Error opening file", FilePath("/data/missing.txt"), 2);

    const Util::Result<int, Util::File::Error> ok(42);
    ASSERT_TRUE(ok.IsOk());
    // The cast is required because the conversion to bool is explicit; the static_assert below
    // keeps it that way.
    EXPECT_TRUE(static_cast<bool>(ok));
    EXPECT_EQ(ok.Value(), 42);

    const Util::Result<int, Util::File::Error> failed(openFailed);
    ASSERT_FALSE(failed.IsOk());
    EXPECT_FALSE(static_cast<bool>(failed));
    EXPECT_EQ(failed.Error().Code(), 2);
    EXPECT_EQ(failed.Error().Path().Text(), "/data/missing.txt");

    static_assert(!std::is_convertible_v<Util::Result<int, Util::File::Error>, bool>,
                  "a result must not slip into arithmetic or bool parameters");
}

TEST(Result, ReadingTheSideThatIsNotHeldThrows)
{
    const Util::File::Error closeFailed(5, "Close failed", FilePath("a"), 5);
    const Util::Result<int, Util::File::Error> failed(closeFailed);
    const Util::Result<int, Util::File::Error> ok(1);
    const Util::Result<void, Util::File::Error> voidFailed(closeFailed);
    // With no value type there is nothing to pass in, so default construction means success.
    const Util::Result<void, Util::File::Error> voidOk;

    EXPECT_THROW(failed.Value(), std::logic_error);
    EXPECT_THROW(ok.Error(), std::logic_error);
    EXPECT_THROW(voidFailed.Value(), std::logic_error);
    EXPECT_THROW(voidOk.Error(), std::logic_error);
    // On a void result Value() yields nothing, but it still checks the state: it throws on a
    // failure and passes here.
    EXPECT_NO_THROW(voidOk.Value());
}

TEST(Result, EmptySuccessIsTheDefault)
{
    const Util::Result<void, Util::File::Error> ok;
    EXPECT_TRUE(ok.IsOk());

    // An error converts to a failed result directly. The temporary error ends with this statement,
    // so the result has to hold its own by then for the description to be read below.
    const Util::Result<void, Util::File::Error> failed =
        Util::File::Error(0, "Attempt to seek to %1 when not open", FilePath("a")).AddArgument(uint64_t{5000});
    ASSERT_FALSE(failed.IsOk());
    EXPECT_EQ(failed.Error().Description(), "Attempt to seek to 5000 when not open");
}

TEST(Result, MovesOutAValueThatCannotBeCopied)
{
    Util::Result<std::unique_ptr<int>, Util::File::Error> result(std::make_unique<int>(3));
    // A unique_ptr cannot be copied, so Value() has to be called on an rvalue to hand over
    // ownership; afterwards the result no longer owns the int.
    std::unique_ptr<int> taken = std::move(result).Value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 3);
}

TEST(Result, CarriesErrorsOfSeveralDomains)
{
    using Either = Util::ErrorVariant<ParseError, Util::File::Error>;
    // The file error is first wrapped in the variant, which is the error type this result
    // declares.
    const Util::Result<String, Either> failed =
        Either(Util::File::Error(2, "Error opening file", FilePath("p.preset"), 2));
    ASSERT_FALSE(failed.IsOk());
    // The domain, read through the variant, tells the caller which kind of error it got.
    EXPECT_EQ(failed.Error().Domain(), "File");
}

}  // namespace
