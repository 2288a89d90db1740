/*
 * Builds the support page and its error form as complete HTML strings. Both assemble a body first
 * and pass it to page, which adds the head, the styles and the closing link.
 */
#include "server/SupportPage.h"

#include "server/Input.h"
#include "utilities/Format.h"

namespace slots_server {

namespace {

// body goes in as markup, unescaped, so callers must escape any outside text they put into it.
std::string page(const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>Support</title><style>"
           "body{font-family:sans-serif;margin:1.2em;background:#f4f4f4;color:#222}"
           "h1{font-size:1.5em}code{word-break:break-all}"
           "a.close{display:inline-block;margin-top:1em;padding:.6em 1.4em;background:#333;color:#fff;"
           "text-decoration:none;border-radius:6px}"
           "</style></head><body>\n" +
           body + "<p><a class=\"close\" href=\"velkin:close\">Back to the game</a></p>\n</body></html>\n";
}

}  // namespace

std::string supportPage(const std::optional<PlayerRecord>& player, const std::string& deviceId,
                        const std::string& supportEmail) {
    std::string body = "<h1>Support</h1>\n";
    if (player) {
        const std::string name = player->username.empty() ? "No Name" : player->username;
        body += "<p>Hello, <span class=\"name\">" + htmlEscape(name) + "</span>!</p>\n";
        // A record without a level shows a dash in its place; 0 would read as a real level.
        body += "<p>Level " + (player->level ? std::to_string(*player->level) : std::string("-")) + ", " +
                slots::number_format(static_cast<double>(player->score), 0) + " credits.</p>\n";
    } else {
        body += "<p>Hello! We have no record of this device yet: it is made with your first score.</p>\n";
    }
    // The paragraph stays open here: the address is added only when there is one, and the full
    // stop and closing tag follow in both cases.
    body += "<p>Your player id: <code>" + htmlEscape(deviceId) + "</code>. Quote it when you write to us";
    if (!supportEmail.empty()) {
        const std::string e = htmlEscape(supportEmail);
        body += " at <a href=\"mailto:" + e + "\">" + e + "</a>";
    }
    body += ".</p>\n";
    return page(body);
}

std::string supportErrorPage(const std::string& message) {
    return page("<h1>Support</h1>\n<p>" + htmlEscape(message) + "</p>\n");
}

}  // namespace slots_server
