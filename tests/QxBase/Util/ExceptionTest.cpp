#include <gtest/gtest.h>

#include <exception>
#include <type_traits>

#include "QxBase/Util/Exception.h"
#include "platform/system/LastError.h"

namespace {

static_assert(!std::is_base_of_v<std::exception, Exception::Base>,
              "a catch (std::exception&) must not swallow the system's own exceptions");

// Restores the thread's last error so that tests do not leak it into each other.
class ExceptionTest : public testing::Test {
protected:
    void TearDown() override { Win::SetLastError(0); }
};

TEST_F(ExceptionTest, DescriptionLayout)
{
    Exception::Base withSource("Can't open file: C:\\Data\\a.tsv");
    withSource.SetSource("QxBase/Util/Tsv.cpp", 42, 2);

    Util::Exception::DataStreamIO streamWithSource("Read past the end");
    streamWithSource.SetSource("QxBase/Util/ByteStream.cpp", 7, 0);

    const Exception::Base neverSet("lost");
    const Util::Exception::DataStreamIO streamNeverSet("short");

    struct Case {
        const char* name;
        const Exception::Base& exception;
        const char* expected;
    };
    const Case cases[] = {
        {"base", withSource,
         "Base:\n\tCan't open file: C:\\Data\\a.tsv\n\tQxBase/Util/Tsv.cpp (42): Thrown, GetLastError(): 2\n"},
        {"base, source never set", neverSet, "Base:\n\tlost\n\t (-1): Thrown, GetLastError(): 4294967295\n"},
        {"data stream", streamWithSource,
         "Base:\n\tRead past the end\n\tQxBase/Util/ByteStream.cpp (7): Thrown, GetLastError(): 0\n"
         "\nDataStreamIO\n"},
        {"data stream, source never set", streamNeverSet,
         "Base:\n\tshort\n\t (-1): Thrown, GetLastError(): 4294967295\n\nDataStreamIO\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Through the base, as a catch site that logs any of the system's exceptions sees it.
        EXPECT_EQ(c.exception.Description().Bytes(), c.expected);
    }
}

TEST_F(ExceptionTest, PlaceholdersInTheTextsAreNotFilled)
{
    // Messages are often built with Arg and may carry a literal "%1"; a file name may too.
    Exception::Base exception("100%1 done");
    exception.SetSource("dir%1/x%2.cpp", 9, 3);
    EXPECT_EQ(exception.Description().Bytes(), "Base:\n\t100%1 done\n\tdir%1/x%2.cpp (9): Thrown, GetLastError(): 3\n");
}

TEST_F(ExceptionTest, ThrowRecordsSiteAndLastErrorAndSurvivesTheCopy)
{
    Win::SetLastError(183);
    int throwLine = 0;
    try {
        throwLine = __LINE__ + 1;
        QX_THROW(Util::Exception::DataStreamIO, String("Attempt to read %1 bytes").Arg(uint32_t{16}));
    } catch (const Util::Exception::DataStreamIO& caught) {
        EXPECT_EQ(caught.Message(), "Attempt to read 16 bytes");
        EXPECT_EQ(caught.SourceFile(), __FILE__);
        EXPECT_EQ(caught.Line(), throwLine);
        EXPECT_EQ(caught.LastError(), 183u);
        EXPECT_TRUE(caught.Description().EndsWith("\nDataStreamIO\n"));
        return;
    }
    FAIL() << "nothing was thrown";
}

TEST_F(ExceptionTest, ThrowReadsTheLastErrorLeftByBuildingTheMessage)
{
    // The value at the throw is what counts, even when composing the message changed it.
    Win::SetLastError(1);
    auto composeMessage = [] {
        Win::SetLastError(87);
        return String("Invalid parameter");
    };
    try {
        QX_THROW(Exception::Base, composeMessage());
    } catch (const Exception::Base& caught) {
        EXPECT_EQ(caught.LastError(), 87u);
        return;
    }
    FAIL() << "nothing was thrown";
}

}  // namespace
