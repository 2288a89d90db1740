// The cut-rope world. Bodies, top to bottom: the anchor (static, invisible), links 1..35 (dynamic,
// role "rope"), the ball (dynamic, "ball") on pivots from the anchor down; three barrels, each two
// side walls ("barrel"), a bottom (no role) and a prize sensor ("winner", carrying its value); the
// floor ("floor"); and the swipes' strokes ("cut"), static while they last. The links and the ball
// share a collision group that never collides with itself: a chain whose links rub against each
// other and against the ball they carry jams and jitters, and nothing in the game asks for it.
//
// Rules run on the contacts the world delivers after each step, so the rope is removed between
// steps, never inside Box2D's own callbacks. The game is over at the first of: the ball reaching a
// prize sensor, touching the floor, or lying still for kRestSteps after the cut.
#include "minigames/cut_rope/RopeWorld.h"

#include <cmath>

namespace slots::cut_rope {

using engine::physics::BodyDef;
using engine::physics::BodyId;
using engine::physics::BodyType;
using engine::physics::Contact;
using engine::physics::Shape;
using engine::physics::Vec;

namespace {

constexpr int kRopeGroup = -1;

BodyDef staticBox(std::string role, double cx, double cy, double w, double h, double density, double friction,
                  double bounce) {
    BodyDef d;
    d.type = BodyType::Static;
    d.role = std::move(role);
    d.position = {cx, cy};
    d.shape = Shape::box(w, h);
    d.material = {density, friction, bounce};
    return d;
}

double linkTop(int k) {
    return kLinkSpacing * k - 15;
}

}  // namespace

double prizeBase(double level) {
    return std::ceil(level / 5) * 3;
}

double barrelValue(double level, int64_t draw) {
    return static_cast<double>(draw) * 250 * prizeBase(level);
}

ContactRule contactRule(const std::string& a, const std::string& b) {
    auto is = [&](const char* x, const char* y) { return (a == x && b == y) || (a == y && b == x); };
    if (is("ball", "barrel")) return ContactRule::HitCan;
    if (is("cut", "rope")) return ContactRule::Cut;
    if (is("ball", "winner")) return ContactRule::Win;
    if (is("ball", "floor")) return ContactRule::Floor;
    return ContactRule::Nothing;
}

RopeWorld::RopeWorld(const BallKind& ball, const std::array<double, 3>& barrelValues)
    : world_({0, kGravity}), ball_(ball), barrelValues_(barrelValues) {
    // Thirty-five links in a row stretch under a heavy ball at Box2D's default passes.
    world_.setIterations(12, 8);
    world_.onContact([this](const Contact& c) { onContact(c); });

    const BodyId anchor = world_.add(staticBox("", kCentreX - 10, 0, 1, 1, 0, 0.5, 0.2));
    world_.add(staticBox("floor", kCentreX, kFloorTop + kFloorHeight / 2, engine::kCanvasWidth, kFloorHeight,
                         0, 10, 0));

    BodyId above = anchor;
    for (int k = 1; k <= kLinks; ++k) {
        BodyDef d;
        d.role = "rope";
        d.position = {kCentreX, linkTop(k) + kLinkHeight / 2};
        d.shape = Shape::box(kLinkWidth, kLinkHeight);
        d.material = {15, 0.5, 0.2};
        d.group = kRopeGroup;
        const BodyId link = world_.add(d);
        world_.pivot(above, link, {kCentreX, linkTop(k)});
        links_[static_cast<size_t>(k - 1)] = link;
        above = link;
    }

    BodyDef b;
    b.role = "ball";
    b.position = {kBallLeft + ball.radius, kBallTop + ball.radius};
    b.shape = Shape::circle(ball.radius);
    b.material = {ball.density, 0.2, ball.bounce};
    b.group = kRopeGroup;
    ballBody_ = world_.add(b);
    world_.pivot(ballBody_, above, {kCentreX, kBallJointY});

    for (size_t i = 0; i < kBarrelX.size(); ++i) {
        const double x = kBarrelX[i], inner = kBarrelWidth - 20;
        for (double side : {-1.0, 1.0})
            world_.add(staticBox("barrel", x + side * (kBarrelWidth / 2 - 10), kBarrelY, 5,
                                 kBarrelHeight - 10, 15, 0.5, 0));
        world_.add(staticBox("", x, kBarrelY + kBarrelHeight / 2, inner, 5, 15, 0.5, 0));
        BodyDef sensor = staticBox("winner", x, kBarrelY, inner, 5, 0, 0.2, 0);
        sensor.sensor = true;
        sensor.value = barrelValues[i];
        world_.add(sensor);
    }
}

void RopeWorld::push() {
    world_.applyImpulse(ballBody_, {kPush * kImpulseUnit, 0}, world_.position(ballBody_));
}

BodyId RopeWorld::addCut(Vec from, Vec to) {
    if (cut_) return {};
    BodyDef d;
    d.type = BodyType::Static;
    d.role = "cut";
    d.shape = Shape::line(from, to, kCutWidth);
    d.material = {3, 0.5, 0.3};
    const BodyId id = world_.add(d);
    if (id) ++cuts_;
    return id;
}

void RopeWorld::removeCut(BodyId cut) {
    if (!world_.exists(cut)) return;
    world_.remove(cut);
    --cuts_;
}

const std::vector<RopeWorld::Event>& RopeWorld::step() {
    events_.clear();
    world_.step();
    if (over_ || !world_.exists(ballBody_)) return events_;

    const Vec at = world_.position(ballBody_);
    if (!left_ && (at.x < 0 || at.x > engine::kCanvasWidth)) {
        left_ = true;
        events_.push_back(Event::LeftScreen);
    }
    if (cut_) {
        const Vec v = world_.velocity(ballBody_);
        slowSteps_ = std::hypot(v.x, v.y) < kRestSpeed ? slowSteps_ + 1 : 0;
        if (slowSteps_ >= kRestSteps) {
            over_ = true;
            events_.push_back(Event::AtRest);
        }
    }
    return events_;
}

void RopeWorld::onContact(const Contact& c) {
    if (over_) return;
    switch (contactRule(world_.role(c.a), world_.role(c.b))) {
        case ContactRule::Nothing:
            break;
        case ContactRule::HitCan:
            events_.push_back(Event::HitCan);
            break;
        case ContactRule::Cut:
            if (cut_) break;
            cutRope();
            events_.push_back(Event::Cut);
            break;
        case ContactRule::Win: {
            const auto bodies = world_.match(c, "ball", "winner");
            wonValue_ = world_.value(bodies->second);
            world_.remove(bodies->first);
            over_ = true;
            events_.push_back(Event::Won);
            break;
        }
        case ContactRule::Floor:
            over_ = true;
            events_.push_back(Event::Floor);
            break;
    }
}

void RopeWorld::cutRope() {
    cut_ = true;
    for (BodyId& link : links_) {
        world_.remove(link);  // with its pivots: the ball is free
        link = {};
    }
}

bool RopeWorld::link(int k, Vec& centre, double& angle) const {
    if (k < 1 || k > kLinks) return false;
    const BodyId id = links_[static_cast<size_t>(k - 1)];
    if (!world_.exists(id)) return false;
    centre = world_.position(id);
    angle = world_.angle(id);
    return true;
}

}  // namespace slots::cut_rope
