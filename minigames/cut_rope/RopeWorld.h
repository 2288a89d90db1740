#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/display/Canvas.h"
#include "engine/physics/PhysicsWorld.h"

namespace slots::cut_rope {

// The balls, one drawn per game; the picture is "images/<name>.png", twice the radius square.
struct BallKind {
    const char* name;
    double bounce;
    double radius;
    double density;
};
inline constexpr std::array<BallKind, 5> kBallKinds{{
    {"Soccer-Ball", 0.5, 30, 0.7},
    {"Basket-Ball", 0.7, 40, 0.7},
    {"Bowling-Ball", 0.2, 40, 3},
    {"Beach-Ball", 0.4, 40, 0.5},
    {"Rock", 0, 28, 3},
}};

// The layout, canvas units.
inline constexpr double kCentreX = engine::kCanvasWidth / 2;
inline constexpr int kLinks = 35;
inline constexpr double kLinkWidth = 10, kLinkHeight = 12;     // images/rope.png
inline constexpr double kLinkSpacing = 10;                     // link k's top edge is at 10k - 15
inline constexpr double kBallLeft = kCentreX, kBallTop = 310;  // the ball picture's top-left corner
inline constexpr double kBallJointY = 340;
inline constexpr double kFloorTop = engine::kCanvasHeight - 55, kFloorHeight = 5;
inline constexpr double kBarrelWidth = 190, kBarrelHeight = 180;  // images/barrel.png
inline constexpr std::array<double, 3> kBarrelX{114, 360, 606};
inline constexpr double kBarrelY = 1130;
inline constexpr double kCutWidth = 14;  // a swipe's stroke
inline constexpr double kGravity = 20;   // m/s², down
// The push to the right, 800 in the game's figures. Their unit of impulse is ours to choose: one
// is 0.2 N·s. At that the push swings the ball about a third of the way up on either side (some
// 210 units), so the side barrels lie under the ends of the swing and a cut at the bottom of a fast
// swing can fly off the side; at 1 N·s the ball loops over its own anchor and off the screen.
inline constexpr double kPush = 800;
inline constexpr double kImpulseUnit = 0.2;  // N·s

// Prizes.
double prizeBase(double level);                  // ceil(level / 5) x 3
double barrelValue(double level, int64_t draw);  // draw (1..5) x 250 x base
inline constexpr double kFloorPrize = 250;       // the ball on the floor, or come to rest
inline double offScreenPrize(double level) {
    return level * 100;
}

// What a contact between two roles does, whichever way round they come.
enum class ContactRule { Nothing, HitCan, Cut, Win, Floor };
ContactRule contactRule(const std::string& a, const std::string& b);

// A ball that comes to rest anywhere but in a barrel or on the floor (balanced on two rims, left on
// a stroke that then vanished under it) ends the game as the floor does: the ball counts as at rest
// once it has moved slower than kRestSpeed for kRestSteps steps in a row after the cut.
inline constexpr double kRestSpeed = 3;  // canvas units a second: well under a pixel a frame
inline constexpr int kRestSteps = 120;   // two seconds of 60 Hz steps

// The game's physics, with no pictures: the anchor, the floor, the rope, the ball, the barrels and
// the swipes' strokes, stepped at a fixed 60 Hz, and the game's rules applied to what happens.
// Every number here is the world's, so the same ball, barrels and swipes at the same steps give the
// same game on any machine at any frame rate.
class RopeWorld {
  public:
    enum class Event { Cut, HitCan, Won, Floor, LeftScreen, AtRest };

    RopeWorld(const BallKind& ball, const std::array<double, 3>& barrelValues);

    void push();  // the impulse to the right at the ball's position
    // A swipe move's stroke, a solid static body while it exists; none once the rope is cut.
    engine::physics::BodyId addCut(engine::physics::Vec from, engine::physics::Vec to);
    void removeCut(engine::physics::BodyId cut);

    // One step; what it brought about, in order. Once over (won, on the floor, at rest) the world
    // still moves, but reports nothing more; leaving the screen is reported once and ends nothing.
    const std::vector<Event>& step();
    void finish() { over_ = true; }  // the game is over: no more rules applied
    void stop() { world_.stop(); }   // nothing moves any more

    bool cut() const { return cut_; }
    bool over() const { return over_; }
    double wonValue() const { return wonValue_; }  // the barrel's value once Won
    const BallKind& ball() const { return ball_; }
    bool ballPresent() const { return world_.exists(ballBody_); }
    engine::physics::Vec ballCentre() const { return world_.position(ballBody_); }
    double ballAngle() const { return world_.angle(ballBody_); }
    // A link's centre and turn, for its picture; false once the rope is gone.
    bool link(int k, engine::physics::Vec& centre, double& angle) const;
    const std::array<double, 3>& barrelValues() const { return barrelValues_; }
    size_t cutCount() const { return cuts_; }
    uint64_t steps() const { return world_.steps(); }
    const engine::physics::World& world() const { return world_; }

  private:
    void onContact(const engine::physics::Contact& c);
    void cutRope();

    engine::physics::World world_;
    BallKind ball_;
    std::array<double, 3> barrelValues_;
    engine::physics::BodyId ballBody_;
    std::array<engine::physics::BodyId, kLinks> links_{};
    std::vector<Event> events_;
    size_t cuts_ = 0;
    double wonValue_ = 0;
    int slowSteps_ = 0;
    bool cut_ = false;
    bool over_ = false;
    bool left_ = false;
};

}  // namespace slots::cut_rope
