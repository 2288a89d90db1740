/*
 * Turns JSON values into indented text and keeps a bounded list of log lines. print_r writes the
 * outer braces and leaves the members to dumpMembers, which calls itself for nested records and
 * lists with one shared set of visited addresses. GameLog::print splits such a dump into lines,
 * and each passes through line, where it is stored, echoed and handed to the listener.
 */
#include "utilities/Log.h"

#include <cstdio>
#include <set>
#include <sstream>

namespace slots {

namespace {
// The value's address is its identity, so the text can differ from run to run.
std::string identity(const Json& j) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "table: %p", static_cast<const void*>(&j));
    return buf;
}

std::string plain(const Json& v) {
    if (v.is_string()) return "\"" + v.get<std::string>() + "\"";
    if (v.is_null()) return "nil";
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// JSON values form a tree, so the "met again" mark only guards a value shared by reference; it is
// kept so that the dump's contract holds whatever a caller hands in.
void dumpMembers(const Json& rec, const std::string& indent, std::set<const Json*>& seen,
                 std::ostringstream& out) {
    auto member = [&](const std::string& key, const Json& v) {
        const std::string k = "[" + key + "]";
        if (v.is_structured()) {
            if (seen.count(&v)) {
                out << indent << k << " => *" << identity(v) << "\n";
                return;
            }
            seen.insert(&v);
            out << indent << k << " => " << identity(v) << " {\n";
            // The text "[key] => " is six characters longer than the key, so for "bet" the closing
            // brace sits 9 columns in, under the identity, and the members 11.
            dumpMembers(v, indent + std::string(key.size() + 8, ' '), seen, out);
            out << indent << std::string(key.size() + 6, ' ') << "}\n";
        } else {
            out << indent << k << " => " << plain(v) << "\n";
        }
    };
    if (rec.is_object())
        for (auto it = rec.begin(); it != rec.end(); ++it) member(it.key(), it.value());
    else
        for (size_t i = 0; i < rec.size(); ++i) member(std::to_string(i + 1), rec[i]);  // lists count from 1
}
}  // namespace

std::string print_r(const Json& value) {
    std::ostringstream out;
    if (!value.is_structured()) {
        out << "  " << (value.is_string() ? value.get<std::string>() : plain(value)) << "\n";
        return out.str();
    }
    std::set<const Json*> seen{&value};
    out << identity(value) << " {\n";
    dumpMembers(value, "  ", seen, out);
    out << "}\n";
    return out.str();
}

void GameLog::line(const std::string& text) {
    lines_.push_back(text);
    // One line is added per call, so one removal is enough to return to kMaxLines.
    if (lines_.size() > kMaxLines) lines_.pop_front();
    if (echo_) *echo_ << text << "\n";
    if (listener_) listener_(text);
}

void GameLog::print(std::initializer_list<std::optional<Json>> args) {
    for (const auto& a : args) {
        // An absent argument leaves no line, while a JSON null is written as nil.
        if (!a) continue;
        if (a->is_structured()) {
            std::istringstream dump(print_r(*a));
            std::string l;
            while (std::getline(dump, l)) line(l);
        } else {
            line(a->is_string() ? a->get<std::string>() : plain(*a));
        }
    }
}

}  // namespace slots
