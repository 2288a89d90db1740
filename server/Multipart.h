#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace slots_server {

// A `multipart/form-data` body (RFC 7578 over RFC 2046's framing), as the Countly SDKs send a request
// with a picture: the form's text fields, in order. File parts (those with a filename) are skipped.
inline constexpr size_t kMaxMultipartParts = 256;
inline constexpr size_t kMaxMultipartHeaderBytes = 8 * 1024;  // one part's header block
inline constexpr size_t kMaxMultipartHeaders = 16;            // header lines in one part

struct FormField {
    std::string name, value;
    bool operator==(const FormField&) const = default;
};

// The fields of `body` when `contentType` is multipart/form-data with a valid boundary and the body is
// framed as it says (CRLF line ends, a close delimiter, every part named); nothing otherwise, so a
// malformed body is refused whole rather than read in part.
std::optional<std::vector<FormField>> multipartFields(std::string_view contentType, std::string_view body);

}  // namespace slots_server
