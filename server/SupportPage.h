#pragma once
#include <optional>
#include <string>

#include "server/Records.h"

namespace slots_server {

// The support page shown in the game's web view. Every form of it, the error form included,
// carries the link to "velkin:close": the web view covers the game, and that link is its only way out.
// Everything from a player is HTML-escaped.
std::string supportPage(const std::optional<PlayerRecord>& player, const std::string& deviceId,
                        const std::string& supportEmail);
std::string supportErrorPage(const std::string& message);

}  // namespace slots_server
