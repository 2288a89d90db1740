// multipart/form-data bodies as the Countly SDKs and browsers write them, and the malformed ones a
// reader must refuse whole.
#include "server/Multipart.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;
using slots_server::FormField;
using slots_server::multipartFields;
using Fields = std::vector<FormField>;

// The boundary here is the default that field() writes, so a body built without a third argument
// matches this type. Change one and the other must follow.
constexpr const char* kType = "multipart/form-data; boundary=XyZ";

// Builds one part: the delimiter line, a single header, the blank line, the value and a line
// break. That last CRLF belongs to the delimiter that follows, not to the value, so parts can be
// joined by plain concatenation, but the caller has to add the closing "--XyZ--" itself. Name and
// boundary go in unescaped; cases that need escapes or other headers spell out their bytes.
std::string field(const std::string& name, const std::string& value, const std::string& boundary = "XyZ") {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
           "\r\n";
}

// Fields are compared as a vector, so their order counts as well as their content.
const Fields kAppAndDevice = {{"app_key", "k"}, {"device_id", "d"}};
// Begins directly with the five characters "--XyZ". The TextAfterADelimiter case depends on that:
// substr(5) drops them so that "--XyZjunk" can take their place.
const std::string kAppAndDeviceBody = field("app_key", "k") + field("device_id", "d") + "--XyZ--\r\n";

// Each row pairs a Content-Type and a body with the exact result. Some rows differ from valid
// input by very little: a value holding "\r\n--Xy\r\n-" stops one letter short of the delimiter
// and must stay intact, while "x--XyZ" in a preamble does not start its line and so opens no part.
// A boundary of 70 characters is accepted and one of 71 refused.
TEST(Multipart, FormsAreReadAndMalformedBodiesRefusedWhole) {
    struct Case {
        const char* name;
        // Both are std::string rather than C strings, because one body contains a NUL byte. The
        // "s" suffix on that literal keeps the bytes after the NUL, which a conversion from const
        // char* would cut off.
        std::string type, body;
        // An empty optional equals only another empty optional, so a reader that returned an empty
        // list, or the fields read before the error, would fail the refused rows.
        std::optional<Fields> fields;  // nothing: refused
    } cases[] = {
        {"TwoFields", kType, kAppAndDeviceBody, kAppAndDevice},
        {"NoEndingCrlf", kType, field("app_key", "k") + field("device_id", "d") + "--XyZ--", kAppAndDevice},
        {"ValueWithLineBreaksAndDashes", kType, field("a", "one\r\ntwo\r\n--Xy\r\n-") + "--XyZ--",
         Fields{{"a", "one\r\ntwo\r\n--Xy\r\n-"}}},
        {"EmptyValue", kType, field("a", "") + "--XyZ--", Fields{{"a", ""}}},
        {"RepeatedNameKeptInOrder", kType, field("a", "1") + field("a", "2") + "--XyZ--",
         Fields{{"a", "1"}, {"a", "2"}}},
        {"PreambleAndEpilogue", kType, "This is a preamble.\r\n" + kAppAndDeviceBody + "an epilogue\r\n",
         kAppAndDevice},
        {"PreambleEndingInDashesOfTheBoundary", kType, "x--XyZ\r\n" + kAppAndDeviceBody, kAppAndDevice},
        {"PaddingAfterDelimiters", kType,
         "--XyZ \t\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--XyZ-- \r\n",
         Fields{{"a", "1"}}},
        {"QuotedBoundaryWithSpace", "multipart/form-data; boundary=\"a b:c\"",
         field("a", "1", "a b:c") + "--a b:c--", Fields{{"a", "1"}}},
        {"TypeAndParameterNamesInAnyCase", "Multipart/Form-Data; CHARSET=utf-8; Boundary=XyZ",
         kAppAndDeviceBody, kAppAndDevice},
        {"SeventyCharacterBoundary", "multipart/form-data; boundary=" + std::string(70, 'b'),
         field("a", "1", std::string(70, 'b')) + "--" + std::string(70, 'b') + "--", Fields{{"a", "1"}}},
        {"FilePartSkipped", kType,
         field("app_key", "k") +
             "--XyZ\r\nContent-Disposition: form-data; name=\"picture\"; filename=\"me.png\"\r\n"
             "Content-Type: image/png\r\n\r\n\x89PNG\r\n\x1a\n\r\n" +
             field("device_id", "d") + "--XyZ--",
         kAppAndDevice},
        {"ExtendedFilenameSkipped", kType,
         "--XyZ\r\nContent-Disposition: form-data; name=\"f\"; filename*=UTF-8''a.png\r\n\r\nx\r\n" +
             field("a", "1") + "--XyZ--",
         Fields{{"a", "1"}}},
        {"HeadersInAnyCaseAndOthersIgnored", kType,
         "--XyZ\r\ncontent-type: text/plain; charset=utf-8\r\nCONTENT-DISPOSITION: FORM-DATA; "
         "NAME=a\r\n\r\n1\r\n"
         "--XyZ--",
         Fields{{"a", "1"}}},
        {"QuotedNameWithEscapes", kType,
         "--XyZ\r\nContent-Disposition: form-data; name=\"a\\\"b;c\"\r\n\r\n1\r\n--XyZ--",
         Fields{{"a\"b;c", "1"}}},

        {"NotMultipart", "application/x-www-form-urlencoded", kAppAndDeviceBody, std::nullopt},
        {"OtherMultipart", "multipart/mixed; boundary=XyZ", kAppAndDeviceBody, std::nullopt},
        {"NoBoundary", "multipart/form-data", kAppAndDeviceBody, std::nullopt},
        {"EmptyBoundary", "multipart/form-data; boundary=", kAppAndDeviceBody, std::nullopt},
        {"BoundaryTooLong", "multipart/form-data; boundary=" + std::string(71, 'b'),
         field("a", "1", std::string(71, 'b')) + "--" + std::string(71, 'b') + "--", std::nullopt},
        {"BoundaryEndingInSpace", "multipart/form-data; boundary=\"ab \"", field("a", "1", "ab ") + "--ab --",
         std::nullopt},
        {"BoundaryWithABadCharacter", "multipart/form-data; boundary=\"a;b\"",
         field("a", "1", "a;b") + "--a;b--", std::nullopt},
        {"TwoBoundaries", "multipart/form-data; boundary=XyZ; boundary=Other", kAppAndDeviceBody,
         std::nullopt},
        {"UnclosedQuote", "multipart/form-data; boundary=\"XyZ", kAppAndDeviceBody, std::nullopt},
        {"MissingFinalBoundary", kType, field("app_key", "k") + field("device_id", "d"), std::nullopt},
        {"TruncatedInAValue", kType,
         field("app_key", "k") + "--XyZ\r\nContent-Disposition: form-data; name=\"d\"", std::nullopt},
        {"NoPartsAtAll", kType, "--XyZ--\r\n", std::nullopt},
        {"NoDelimiter", kType, "app_key=k&device_id=d", std::nullopt},
        {"BareLineFeeds", kType, "--XyZ\nContent-Disposition: form-data; name=\"a\"\n\n1\n--XyZ--\n",
         std::nullopt},
        {"TextAfterADelimiter", kType, "--XyZjunk" + kAppAndDeviceBody.substr(5), std::nullopt},
        {"NoDisposition", kType, "--XyZ\r\nContent-Type: text/plain\r\n\r\n1\r\n--XyZ--", std::nullopt},
        {"NoHeadersAtAll", kType, "--XyZ\r\n\r\n1\r\n--XyZ--", std::nullopt},
        {"NotFormData", kType, "--XyZ\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\n1\r\n--XyZ--",
         std::nullopt},
        {"NoName", kType, "--XyZ\r\nContent-Disposition: form-data\r\n\r\n1\r\n--XyZ--", std::nullopt},
        {"TwoDispositions", kType,
         "--XyZ\r\nContent-Disposition: form-data; name=a\r\nContent-Disposition: form-data; "
         "name=b\r\n\r\n1\r\n"
         "--XyZ--",
         std::nullopt},
        {"DuplicateName", kType,
         "--XyZ\r\nContent-Disposition: form-data; name=a; name=b\r\n\r\n1\r\n--XyZ--", std::nullopt},
        {"HeaderWithoutColon", kType, "--XyZ\r\nContent-Disposition form-data; name=a\r\n\r\n1\r\n--XyZ--",
         std::nullopt},
        {"FoldedHeader", kType, "--XyZ\r\nContent-Disposition: form-data;\r\n name=a\r\n\r\n1\r\n--XyZ--",
         std::nullopt},
        {"ControlCharacterInAHeader", kType,
         "--XyZ\r\nContent-Disposition: form-data; name=a\0b\r\n\r\n1\r\n--XyZ--"s, std::nullopt},
        {"HeadersWithoutBlankLine", kType, "--XyZ\r\nContent-Disposition: form-data; name=a\r\n--XyZ--",
         std::nullopt},
        {"TooManyHeaderLines", kType,
         "--XyZ\r\nContent-Disposition: form-data; name=a\r\n" +
             [] {
                 // Called on the spot, this adds 16 header lines to the Content-Disposition
                 // already written, 17 in all. They come to 134 bytes, far less than the padding
                 // of HeaderBlockTooLarge, so this row tests the number of lines and not their
                 // size.
                 std::string h;
                 // The names run from X-0 to X-15, so no header is repeated and repetition cannot
                 // be the cause of the refusal.
                 for (int i = 0; i < 16; ++i) h += "X-" + std::to_string(i) + ": 1\r\n";
                 // The text ends after the last header's own CRLF; the "\r\n" appended next is the
                 // blank line that closes the header block.
                 return h;
             }() +
             "\r\n1\r\n--XyZ--",
         std::nullopt},
        {"HeaderBlockTooLarge", kType,
         "--XyZ\r\nContent-Disposition: form-data; name=a\r\nX-Pad: " + std::string(8200, 'p') +
             "\r\n\r\n1\r\n--XyZ--",
         std::nullopt},
    };
    // EXPECT lets the remaining rows run after a failure, and the streamed name tells which row it
    // was.
    for (const Case& c : cases) EXPECT_EQ(multipartFields(c.type, c.body), c.fields) << c.name;
}

// Checks both sides of the limit: exactly kMaxMultipartParts parts are read, and one more makes
// the whole body fail.
TEST(Multipart, ThePartCountIsBounded) {
    // body(2) gives the parts f0 and f1, each with the value "v", then the closing delimiter. The
    // names are all different, so the size of the result is the number of parts read.
    auto body = [](size_t parts) {
        std::string b;
        for (size_t i = 0; i < parts; ++i) b += field("f" + std::to_string(i), "v");
        return b + "--XyZ--";
    };
    // Uses the constant from the header, so the test follows the limit if it is changed.
    const auto most = multipartFields(kType, body(slots_server::kMaxMultipartParts));
    // Must stop the test here, since the next line dereferences the optional.
    ASSERT_TRUE(most);
    EXPECT_EQ(most->size(), slots_server::kMaxMultipartParts);
    // Going over the limit yields no fields at all, not the first kMaxMultipartParts of them.
    EXPECT_FALSE(multipartFields(kType, body(slots_server::kMaxMultipartParts + 1)));
}

}  // namespace
