#pragma once
#include <string>

#include "engine/display/Display.h"

namespace slots {

// The pieces the screens around the machine share, so the shop, settings, profile, menu and
// leaderboards read as one family with the machine's popups: a title plaque, a list row's frame, the
// watch-a-video badge, the page-count pill and a field's caption. The pictures carry no words; the
// game letters them, so every text stays translatable.
namespace screenart {

inline constexpr const char* kDir = "images/screens/";
inline constexpr const char* kTitleFont = "ChunkFive Ex";  // the game's heavy display face
inline constexpr double kPlaqueWidth = 380, kPlaqueHeight = 88;
inline constexpr double kVideoBadgeSize = 44;
inline constexpr double kPagePillWidth = 140, kPagePillHeight = 50;

// A title on its plaque (a ribbon with a plate), centred at (x, y), drawn at `scale` of the
// picture's 380 x 88. The title is lettered gold on the plate, made smaller only when it would run
// off it. The group carries `id`, the title's Text `id` + "Text".
engine::Group& titlePlaque(engine::Group& parent, const std::string& title, double x, double y,
                           const std::string& id, double scale = 1);

// The gold-edged glass frame laid over a list row's band of w x h centred at (x, y); the band's own
// colour shows through it. Takes no touches of its own.
engine::Image& rowFrame(engine::Group& parent, double x, double y, double w, double h);

// The watch-a-video badge centred at (x, y): a clapper board on an orange disc, 44 across.
engine::Image& videoBadge(engine::Group& parent, double x, double y, const std::string& id);

// "2 / 9": page `page` of `pages`.
std::string pageCountText(int page, int pages);
// The page count on its pill, centred at (x, y); the Text carries `id`.
engine::Text& pageCount(engine::Group& parent, int page, int pages, double x, double y, const std::string& id);

// A field's caption, its left edge at x and its centre at y: small light-gold capitals.
engine::Text& caption(engine::Group& parent, const std::string& text, double x, double y, double size = 18);

}  // namespace screenart
}  // namespace slots
