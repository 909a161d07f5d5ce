/*
 * Checks Base64, URL, identifier and CRC-16 helpers, mostly with tables of inputs and exact
 * results. The tables are backed by wider sweeps: round trips over many lengths, randomly mutated
 * Base64 text, identifiers created on several threads, and a bit-by-bit checksum that serves as a
 * second opinion on the table-driven one. The tests share no mutable state of their own, so each
 * can be read alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "QxBase/Util/Base64.h"
#include "QxBase/Util/Crc16.h"
#include "QxBase/Util/QxUUID.h"
#include "QxBase/Util/Url.h"

namespace {

std::vector<uint8_t> BytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

// The length travels beside the pointer, so zero bytes inside the input are encoded and do not end
// it.
String Encode(const std::string& text)
{
    return Util::Base64Encode(static_cast<uint32_t>(text.size()), reinterpret_cast<const uint8_t*>(text.data()));
}

// ---- Base64 ----

TEST(Base64, EncodesGroupsAndPadding)
{
    struct Case {
        std::string bytes;
        const char* expected;
    };
    // "Man" is 4D 61 6E; its 24 bits split into the six-bit values 19, 22, 5 and 46, which are T,
    // W, F and u. "M" alone gives 19 and 16, hence TQ and two padding characters. The rows with
    // AP/+ and ++++ reach the last two characters of the alphabet.
    const Case cases[] = {
        {"", ""},
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {"Man", "TWFu"},
        {"Many", "TWFueQ=="},
        {std::string("\x00\xFF\xFE", 3), "AP/+"},
        {std::string("\xFB\xEF\xBE", 3), "++++"},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const String text = Encode(c.bytes);
        // Empty input must give an empty text, not a null one.
        EXPECT_FALSE(text.IsNull());
        EXPECT_EQ(text.Bytes(), c.expected);
        EXPECT_EQ(Util::Base64DecodeToBytes(text), BytesOf(c.bytes));
    }
    // A null pointer counts as no data, whatever length is claimed beside it.
    EXPECT_FALSE(Util::Base64Encode(5, nullptr).IsNull());
    EXPECT_TRUE(Util::Base64Encode(5, nullptr).IsEmpty());
}

TEST(Base64, RoundTripsEveryLengthAndByte)
{
    std::vector<uint8_t> bytes;
    for (int length = 0; length < 300; ++length) {
        SCOPED_TRACE(length);
        const String text = Util::Base64Encode(static_cast<uint32_t>(bytes.size()), bytes.data());
        // Each started group of three bytes costs four characters: 4 bytes make (4 + 2) / 3 = 2
        // groups, so 8 characters.
        EXPECT_EQ(text.Length(), 4 * ((bytes.size() + 2) / 3));
        EXPECT_EQ(Util::Base64DecodeToBytes(text), bytes);
        // Appended after the checks, so a pass tests exactly length bytes. The factor 37 is odd,
        // which makes 256 successive values hit each byte value once.
        bytes.push_back(static_cast<uint8_t>(length * 37 + 11));
    }
}

TEST(Base64, DecodesLeniently)
{
    struct Case {
        const char* text;
        std::string expected;
    };
    // Groups are counted in alphabet characters, not in text positions, so skipped characters may
    // fall inside one. A finished group stays even if the rest is dropped: "TWFuTQ" keeps "Man"
    // and loses the two leftover values.
    const Case cases[] = {
        {"TQ==", "M"},
        {"TQ", ""},  // a short last group without padding is dropped
        {"TWE", ""},
        {"TQ=", ""},  // one '=' cannot stand in for two values
        {"TWE=", "Ma"},
        {"TW Fu", "Man"},
        {"TW\r\nFu\n", "Man"},
        {"T-W_F.u", "Man"},  // characters outside the alphabet are skipped
        {"TQ==TQ==", "MM"},  // groups after a padded group are decoded too
        {"TQ==TWFu", "MMan"},
        {"TWFuTQ", "Man"},
        {"T===", ""},  // three or more '=' keep nothing
        {"====", ""},
        {"==TWFu", "Man"},  // padding before any value is no group
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Util::Base64DecodeToBytes(c.text), BytesOf(c.expected));
    }
    EXPECT_TRUE(Util::Base64DecodeToBytes(String()).empty());
}

TEST(Base64, DecodeReplacesTheVectorsContent)
{
    std::vector<uint8_t> output{1, 2, 3, 4, 5, 6, 7};
    Util::Base64Decode("TWFu", output);
    EXPECT_EQ(output, BytesOf("Man"));
    // Nothing here decodes, yet the bytes from the previous call must not remain.
    Util::Base64Decode("#", output);
    EXPECT_TRUE(output.empty());
}

// Outside data: mutated and truncated encodings must decode without fault to at most
// length / 4 * 3 bytes.
TEST(Base64, SurvivesMutatedAndTruncatedInput)
{
    std::mt19937 random(20240611);
    // The array holds a NUL of its own before "AZ". Taking sizeof minus one where it is indexed
    // keeps that NUL and leaves out only the terminator.
    const char noise[] = "=\r\n \t-_.%\x80\xFF\0AZaz09+/";
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint8_t> bytes(random() % 64);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(random());
        std::string text = Util::Base64Encode(static_cast<uint32_t>(bytes.size()), bytes.data()).Bytes();

        const int mutations = static_cast<int>(random() % 4);
        // An erase can empty the text, and the modulo on its size below would then divide by zero.
        for (int m = 0; m < mutations && !text.empty(); ++m) {
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                text[at] = noise[random() % (sizeof(noise) - 1)];
                break;
            case 1:
                text.insert(at, 1, noise[random() % (sizeof(noise) - 1)]);
                break;
            default:
                text.erase(at, 1);
                break;
            }
        }
        if (random() % 2)
            text.resize(random() % (text.size() + 1));

        SCOPED_TRACE(text);
        // Stale bytes make a missing clear visible: for a text under four characters the bound
        // below is 0.
        std::vector<uint8_t> output(3, 0xAA);
        Util::Base64Decode(String(std::string(text)), output);
        // The division comes first and rounds down, so 7 characters allow 3 bytes, not 5.
        ASSERT_LE(output.size(), text.size() / 4 * 3);
    }
}

// ---- URL helpers ----

TEST(Url, EncodeKeepsAlphanumericsAndEscapesTheRest)
{
    struct Case {
        std::string text;
        const char* blank;
        const char* expected;
    };
    // Each whitespace character is replaced by the blank argument as given, so "%20" is not
    // escaped again and "" removes the character. Other characters are escaped byte by byte, which
    // turns the two-byte C3 A9 into two escapes.
    const Case cases[] = {
        {"a b", "+", "a+b"},
        {"a b", "%20", "a%20b"},
        {"a\tb\nc\rd\ve\ff", "+", "a+b+c+d+e+f"},
        {"a.b", "+", "a%2Eb"},
        {"\x01", "+", "%01"},
        {"\xC3\xA9", "+", "%C3%A9"},
        {"-_~*", "+", "%2D%5F%7E%2A"},
        {std::string("a\0b", 3), "+", "a%00b"},
        {"AZaz09", "+", "AZaz09"},
        {"", "+", ""},
        {"a b", "", "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const String encoded = Util::UrlEncode(String(std::string(c.text)), c.blank);
        EXPECT_FALSE(encoded.IsNull());
        EXPECT_EQ(encoded.Bytes(), c.expected);
    }
    EXPECT_FALSE(Util::UrlEncode(String(), "+").IsNull());
}

TEST(Url, SchemeAndHost)
{
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
    };
    // The scheme is what precedes "://" and is empty without that mark. The host runs on to the
    // next slash and keeps its port.
    const Case cases[] = {
        {"abc://srv:8080/p/q", "abc", "srv:8080"},
        {"https://example.org", "https", "example.org"},
        {"https://example.org/", "https", "example.org"},
        {"srv/p", "", "srv"},
        {"srv", "", "srv"},
        {"/p", "", ""},
        {"http://", "http", ""},
        {"://x/y", "", "x"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const String scheme = Util::UrlScheme(c.url);
        const String host = Util::UrlHost(c.url);
        // A part that is absent comes back empty rather than null.
        EXPECT_FALSE(scheme.IsNull());
        EXPECT_FALSE(host.IsNull());
        EXPECT_EQ(scheme.Bytes(), c.scheme);
        EXPECT_EQ(host.Bytes(), c.host);
    }
}

// ---- QxUUID ----

TEST(QxUUID, TextFormIsUpperCaseInStorageOrder)
{
    const Util::QxUUID::Bytes bytes = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                       0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    const Util::QxUUID id(bytes);
    EXPECT_EQ(id.ToString().Bytes(), "01234567-89AB-CDEF-FEDC-BA9876543210");
    EXPECT_EQ(Util::QxUUID::FromString(id.ToString()), id);
    EXPECT_EQ(Util::QxUUID().ToString().Bytes(), "00000000-0000-0000-0000-000000000000");
}

TEST(QxUUID, FromStringAcceptsEitherCaseAndIgnoresSeparators)
{
    const Util::QxUUID expected = Util::QxUUID::FromString("01234567-89AB-CDEF-FEDC-BA9876543210");
    // Were this text not to parse, expected would equal the value that stands for failure, and the
    // table below could not tell the two apart.
    ASSERT_NE(expected, Util::QxUUID());
    struct Case {
        const char* text;
        bool parses;
    };
    // The text must have exactly 36 characters. Those at indices 8, 13, 18 and 23 are not
    // examined, as x, y, z and a blank show, while the other 32 must be hex digits.
    const Case cases[] = {
        {"01234567-89ab-cdef-fedc-ba9876543210", true},
        {"01234567x89ABycdefzFEDC BA9876543210", true},
        {"{1234567-89AB-CDEF-FEDC-BA9876543210", false},
        {"01234567-89AB-CDEF-FEDC-BA987654321G", false},
        {"01234567-89AB-CDEF-FEDC-BA987654321", false},    // 35 characters
        {"01234567-89AB-CDEF-FEDC-BA98765432100", false},  // 37 characters
        {"{01234567-89AB-CDEF-FEDC-BA9876543210}", false},
        {"0123456789ABCDEFFEDCBA9876543210", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Util::QxUUID parsed = Util::QxUUID::FromString(c.text);
        EXPECT_EQ(parsed, c.parses ? expected : Util::QxUUID());
        if (c.parses) {
            EXPECT_EQ(parsed.ToString().Bytes(), "01234567-89AB-CDEF-FEDC-BA9876543210");
        }
    }
    EXPECT_EQ(Util::QxUUID::FromString(String()), Util::QxUUID());
}

TEST(QxUUID, ByteBlocksOfSixteenAreCopiedOthersGiveNewIdentifiers)
{
    // Seventeen bytes, so that the call with a count of 17 still points at real data.
    uint8_t block[17];
    for (int i = 0; i < 17; ++i)
        block[i] = static_cast<uint8_t>(0xA0 + i);
    const Util::QxUUID copied(block, 16);
    EXPECT_EQ(std::memcmp(copied.GetBytes().data(), block, 16), 0);

    const Util::QxUUID tooLong(block, 17);
    const Util::QxUUID tooShort(block, 15);
    const Util::QxUUID none(nullptr, 16);
    for (const auto* made : {&tooLong, &tooShort, &none}) {
        // A wrong count must not lead to a cut or padded copy, nor to the all-zero value, but to a
        // fresh identifier.
        EXPECT_NE(*made, Util::QxUUID());
        EXPECT_NE(*made, copied);
    }
    EXPECT_NE(tooLong, tooShort);
}

TEST(QxUUID, CreateGivesDistinctIdentifiersAcrossThreads)
{
    // Sized before the threads start and never resized. Thread t writes only elements t * 200 to t
    // * 200 + 199, so no lock is needed.
    std::vector<Util::QxUUID> made(4 * 200);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &made] {
            for (int i = 0; i < 200; ++i)
                made[t * 200 + i] = Util::QxUUID::Create();
        });
    }
    // All writers must have finished before the vector is sorted.
    for (auto& thread : threads)
        thread.join();
    // Sorting brings equal identifiers side by side, where adjacent_find sees them, and puts the
    // smallest in front; if that one is not all zero, none is.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(std::adjacent_find(made.begin(), made.end()), made.end());
    EXPECT_NE(made.front(), Util::QxUUID());
}

TEST(QxUUID, OrdersByBytesInStorageOrder)
{
    Util::QxUUID::Bytes low{}, high{};
    // The last byte of low is far larger than anything in high, so a comparison starting from the
    // wrong end would reverse the result.
    low[15] = 0xFF;
    high[0] = 0x01;
    EXPECT_LT(Util::QxUUID(low), Util::QxUUID(high));
    EXPECT_LT(Util::QxUUID(), Util::QxUUID(low));
    EXPECT_FALSE(Util::QxUUID(high) < Util::QxUUID(high));

    // Bytes compare unsigned, the first one most significant.
    struct Case {
        std::size_t index;
        uint8_t smaller;
        uint8_t larger;
    };
    // With signed bytes 0x80 would be -128 and sort before 0x7F; that row and the one with 0xFF
    // catch it.
    const Case cases[] = {{15, 0x01, 0x02}, {0, 0x7F, 0x80}, {15, 0x7F, 0xFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Util::QxUUID::Bytes a{}, b{};
        a.fill(0x55);
        b.fill(0x55);
        a[c.index] = c.smaller;
        b[c.index] = c.larger;
        EXPECT_LT(Util::QxUUID(a), Util::QxUUID(b));
        EXPECT_GT(Util::QxUUID(b), Util::QxUUID(a));
    }
}

TEST(QxUUID, CreateLaysOutTheTimeFieldsAsTheSystemStructureInMemory)
{
    // Time-based: the version (1) is the high nibble of the third field's high byte, which
    // little-endian order puts last of the three fields; the variant byte stays where it is.
    for (int i = 0; i < 8; ++i) {
        const Util::QxUUID::Bytes bytes = Util::QxUUID::Create().GetBytes();
        EXPECT_EQ(bytes[7] >> 4, 1);
        // The mask keeps the top two bits, which must read 10, so the byte lies between 0x80 and
        // 0xBF.
        EXPECT_EQ(bytes[8] & 0xC0, 0x80);
        EXPECT_EQ(Util::QxUUID::FromString(Util::QxUUID(bytes).ToString()), Util::QxUUID(bytes));
    }
}

// ---- CRC-16 ----

// Bit by bit, as the reflected polynomial 0xA001 defines it, independent of the table.
uint16_t BitwiseCrc16(const uint8_t* bytes, std::size_t count)
{
    uint16_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        // The low bit decides before the shift discards it. For the single byte 1 the first step
        // gives 0xA001, the second 0x5000 ^ 0xA001 = 0xF001, and the eighth 0xC0C1, the value
        // expected of table entry 1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

TEST(Crc16, TableEntriesAreTheChecksumsOfSingleBytes)
{
    const auto& table = Util::Crc16Table();
    EXPECT_EQ(table[0], 0x0000);
    EXPECT_EQ(table[1], 0xC0C1);
    EXPECT_EQ(table[255], 0x4040);
    for (unsigned i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        const uint8_t byte = static_cast<uint8_t>(i);
        EXPECT_EQ(table[i], BitwiseCrc16(&byte, 1));
    }
    // Both calls must return the same object, so the table is not built anew for each caller.
    EXPECT_EQ(&Util::Crc16Table(), &table);
}

TEST(Crc16, Checksums)
{
    struct Case {
        std::string bytes;
        uint16_t expected;
    };
    // The register starts at 0 and zero bytes leave it there, so two of them give the same
    // checksum as no input.
    const Case cases[] = {
        {"123456789", 0xBB3D},
        {"", 0x0000},
        {"A", 0x30C0},
        {std::string("\x00\x00", 2), 0x0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Util::Crc16(reinterpret_cast<const uint8_t*>(c.bytes.data()), static_cast<uint32_t>(c.bytes.size())),
                  c.expected);
    }
    EXPECT_EQ(Util::Crc16(nullptr, 9), 0);

    std::vector<uint8_t> longer(1000);
    for (std::size_t i = 0; i < longer.size(); ++i)
        longer[i] = static_cast<uint8_t>(i * 7 + 3);
    // The factor 7 is odd, so the thousand bytes include each of the 256 values, and the two ways
    // of computing must agree over a long run.
    EXPECT_EQ(Util::Crc16(longer.data(), 1000), BitwiseCrc16(longer.data(), 1000));
}

}  // namespace
