// The world keeps a slot per body and per joint: the Box2D object, the slot's generation (the
// handle's check) and, for bodies, the role and value the game gave. Box2D's user data holds the
// slot's index + 1. Slots are reused through free lists; a slot's generation moves on when its
// object goes, so old handles read as gone. Joints Box2D destroys along with a body are reported by
// its destruction listener and their slots freed then.
//
// Contacts are recorded only while Box2D is stepping (its contact manager also ends contacts when a
// body is destroyed; those are not reported) and delivered after the step, each checked against the
// slots' generations first.
#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace engine::physics {
namespace {

// Multiplying by this turns radians into degrees, dividing turns degrees into radians. No sign
// changes on the way: with y downwards a positive Box2D angle already reads as clockwise.
constexpr double kDegrees = 180.0 / std::numbers::pi;

// Box2D works in float metres, so 720 canvas units become 24 m. Only lengths and points go through
// here; impulses and gravity skip it because they are not in canvas units.
b2Vec2 toMetres(Vec v) {
    return {static_cast<float>(v.x / kUnitsPerMetre), static_cast<float>(v.y / kUnitsPerMetre)};
}
Vec toUnits(const b2Vec2& v) {
    return {v.x * kUnitsPerMetre, v.y * kUnitsPerMetre};
}

bool finite(double v) {
    return std::isfinite(v);
}
bool finite(Vec v) {
    return finite(v.x) && finite(v.y);
}

// Box2D cannot give a shape under a few of its slops a mass or a contact; half a unit is well above.
constexpr double kSmallest = 0.5;

// The finite tests come first because NaN or infinity would spread through the solver. A circle is
// judged by its diameter, so the smallest radius accepted is 0.25, the same 0.5 across as the
// smallest box side.
bool valid(const Shape& s) {
    if (!finite(s.offset) || !finite(s.angle)) return false;
    if (s.kind == Shape::Kind::Circle) return finite(s.radius) && s.radius * 2 >= kSmallest;
    return finite(s.width) && finite(s.height) && s.width >= kSmallest && s.height >= kSmallest;
}

bool valid(const BodyDef& d) {
    return finite(d.position) && finite(d.angle) && valid(d.shape) && finite(d.material.density) &&
           d.material.density >= 0 && finite(d.material.friction) && finite(d.material.bounce) &&
           finite(d.value);
}

// role() returns a reference, so its answer for a stale handle has to be an object that outlives
// the call.
const std::string kNoRole;

}  // namespace

Shape Shape::box(double width, double height, Vec offset, double angle) {
    Shape s;
    s.kind = Kind::Box;
    s.width = width;
    s.height = height;
    s.offset = offset;
    s.angle = angle;
    return s;
}

Shape Shape::circle(double radius, Vec offset) {
    Shape s;
    s.kind = Kind::Circle;
    s.radius = radius;
    s.offset = offset;
    return s;
}

// The box is centred on the stroke's midpoint and reaches half a width past each end. From (0,0)
// to (30,40) with width 10, the length is 50, giving a 60 x 10 box centred at (15,20) and turned
// about 53.13 degrees.
Shape Shape::line(Vec a, Vec b, double width) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double length = std::hypot(dx, dy);
    double angle = length > 0 ? std::atan2(dy, dx) * kDegrees : 0;
    return box(length + width, width, {(a.x + b.x) / 2, (a.y + b.y) / 2}, angle);
}

struct World::Impl : b2ContactListener, b2DestructionListener {
    struct BodySlot {
        b2Body* body = nullptr;
        uint32_t generation = 1;
        std::string role;
        double value = 0;
    };
    struct JointSlot {
        b2Joint* joint = nullptr;
        uint32_t generation = 1;
    };
    // Holds handles rather than b2Body pointers, so a body destroyed between recording and
    // delivery is noticed by its generation instead of leaving a dangling pointer.
    struct Pending {
        ContactPhase phase;
        BodyId a, b;
    };

    // Box2D keeps the raw pointer given to both setters, so an Impl must stay at one address for
    // its whole life; World holds it through a unique_ptr.
    explicit Impl(Vec gravity) : world(b2Vec2(static_cast<float>(gravity.x), static_cast<float>(gravity.y))) {
        world.SetContactListener(this);
        world.SetDestructionListener(this);
    }
    ~Impl() override {
        // Box2D frees everything with the world; nothing is reported from here on.
        world.SetContactListener(nullptr);
        world.SetDestructionListener(nullptr);
    }

    // User data 5 means slot 4, and 0 means no slot. The generation is read from the slot at this
    // moment, so the handle is right only while the body still owns that slot.
    BodyId idOf(b2Body* body) const {
        uintptr_t p = body->GetUserData().pointer;
        if (p == 0 || p > bodies.size()) return {};
        uint32_t index = static_cast<uint32_t>(p - 1);
        return {index, bodies[index].generation};
    }
    // A handle resolves only if its generation is not 0, its index is in range and its generation
    // equals the slot's. After slot 3 is freed at generation 1 it moves to 2, so the old handle
    // {3, 1} finds nothing even when a new body sits there.
    b2Body* find(BodyId id) const {
        if (!id || id.index >= bodies.size()) return nullptr;
        const BodySlot& s = bodies[id.index];
        return s.generation == id.generation ? s.body : nullptr;
    }
    const BodySlot* slot(BodyId id) const { return find(id) ? &bodies[id.index] : nullptr; }
    b2Joint* find(JointId id) const {
        if (!id || id.index >= joints.size()) return nullptr;
        const JointSlot& s = joints[id.index];
        return s.generation == id.generation ? s.joint : nullptr;
    }
    // Shared by remove(JointId) and SayGoodbye. It must run exactly once per destroyed joint: a
    // second run would list the index twice, and two later joints would share one slot.
    void freeJointSlot(uint32_t index) {
        joints[index].joint = nullptr;
        ++joints[index].generation;
        freeJoints.push_back(index);
        --liveJoints;
    }
    // A joint Box2D is about to destroy along with one of its bodies.
    void SayGoodbye(b2Joint* joint) override {
        uintptr_t p = joint->GetUserData().pointer;
        if (p != 0 && p <= joints.size()) freeJointSlot(static_cast<uint32_t>(p - 1));
    }

    void record(b2Contact* c, ContactPhase phase) {
        if (!stepping) return;
        BodyId a = idOf(c->GetFixtureA()->GetBody()), b = idOf(c->GetFixtureB()->GetBody());
        if (a && b) pending.push_back({phase, a, b});
    }
    void BeginContact(b2Contact* c) override { record(c, ContactPhase::Began); }
    void EndContact(b2Contact* c) override { record(c, ContactPhase::Ended); }
    void SayGoodbye(b2Fixture*) override {}

    b2World world;
    // Never shrinks, since handles and Box2D's user data hold indexes into it; freed indexes wait
    // in freeBodies.
    std::vector<BodySlot> bodies;
    std::vector<uint32_t> freeBodies;
    std::vector<JointSlot> joints;
    std::vector<uint32_t> freeJoints;
    size_t liveBodies = 0;
    size_t liveJoints = 0;
    std::vector<Pending> pending;
    std::vector<Pending> delivering;  // the batch being delivered (kept to reuse its memory)
    // True only during b2World::Step. record() needs it set, while remove() and pivot() refuse to
    // work then because Box2D's world is locked.
    bool stepping = false;
    int velocityIterations = 8;
    int positionIterations = 3;
};

World::World(Vec gravity) : impl_(std::make_unique<Impl>(gravity)) {}
// Defined here, where Impl is complete, because the unique_ptr has to be able to delete it.
World::~World() = default;

BodyId World::add(const BodyDef& def) {
    if (!valid(def)) return {};
    Impl& m = *impl_;

    b2BodyDef bd;
    bd.type = def.type == BodyType::Static ? b2_staticBody : b2_dynamicBody;
    bd.position = toMetres(def.position);
    bd.angle = static_cast<float>(def.angle / kDegrees);

    // Taking a slot comes after validation, so a rejected definition uses up no index. The last
    // freed slot is reused first.
    uint32_t index;
    if (!m.freeBodies.empty()) {
        index = m.freeBodies.back();
        m.freeBodies.pop_back();
    } else {
        index = static_cast<uint32_t>(m.bodies.size());
        m.bodies.emplace_back();
    }
    bd.userData.pointer = static_cast<uintptr_t>(index) + 1;

    b2FixtureDef fd;
    fd.density = static_cast<float>(def.material.density);
    fd.friction = static_cast<float>(def.material.friction);
    fd.restitution = static_cast<float>(def.material.bounce);
    fd.isSensor = def.sensor;
    // Clamped before narrowing because a wrapped value could change sign: 40000 would become
    // -25536, turning a group that always collides into one that never does.
    fd.filter.groupIndex = static_cast<int16>(std::clamp(def.group, -32768, 32767));

    // Both shapes are declared outside the branches because fd.shape only points at one of them,
    // which must live until CreateFixture copies it.
    b2PolygonShape box;
    b2CircleShape circle;
    const Shape& s = def.shape;
    if (s.kind == Shape::Kind::Circle) {
        circle.m_radius = static_cast<float>(s.radius / kUnitsPerMetre);
        circle.m_p = toMetres(s.offset);
        fd.shape = &circle;
    } else {
        // SetAsBox takes half sizes: a width of 60 units is passed as 1 m.
        box.SetAsBox(static_cast<float>(s.width / 2 / kUnitsPerMetre),
                     static_cast<float>(s.height / 2 / kUnitsPerMetre), toMetres(s.offset),
                     static_cast<float>(s.angle / kDegrees));
        fd.shape = &box;
    }

    b2Body* body = m.world.CreateBody(&bd);
    body->CreateFixture(&fd);

    // The reference is taken after any growth of the vector, which would have left an earlier one
    // dangling.
    Impl::BodySlot& slot = m.bodies[index];
    slot.body = body;
    slot.role = def.role;
    slot.value = def.value;
    ++m.liveBodies;
    return {index, slot.generation};
}

void World::remove(BodyId id) {
    Impl& m = *impl_;
    b2Body* body = m.find(id);
    if (!body || m.stepping) return;
    // The slot is still intact during this call. Any EndContact it raises is ignored because
    // stepping is false.
    m.world.DestroyBody(body);  // its joints are freed through SayGoodbye
    Impl::BodySlot& slot = m.bodies[id.index];
    slot.body = nullptr;
    slot.role.clear();
    slot.value = 0;
    ++slot.generation;
    m.freeBodies.push_back(id.index);
    --m.liveBodies;
}

bool World::exists(BodyId id) const {
    return impl_->find(id) != nullptr;
}

JointId World::pivot(BodyId a, BodyId b, Vec anchor) {
    Impl& m = *impl_;
    b2Body* ba = m.find(a);
    b2Body* bb = m.find(b);
    // Comparing the two bodies also rejects a joint from a body to itself, which Box2D does not
    // allow.
    if (!ba || !bb || ba == bb || !finite(anchor) || m.stepping) return {};

    uint32_t index;
    if (!m.freeJoints.empty()) {
        index = m.freeJoints.back();
        m.freeJoints.pop_back();
    } else {
        index = static_cast<uint32_t>(m.joints.size());
        m.joints.emplace_back();
    }
    b2RevoluteJointDef jd;
    jd.Initialize(ba, bb, toMetres(anchor));
    jd.userData.pointer = static_cast<uintptr_t>(index) + 1;
    Impl::JointSlot& slot = m.joints[index];
    slot.joint = m.world.CreateJoint(&jd);
    ++m.liveJoints;
    return {index, slot.generation};
}

void World::remove(JointId id) {
    Impl& m = *impl_;
    b2Joint* joint = m.find(id);
    if (!joint || m.stepping) return;
    m.freeJointSlot(id.index);
    m.world.DestroyJoint(joint);  // Box2D does not call SayGoodbye for a joint destroyed directly
}

bool World::exists(JointId id) const {
    return impl_->find(id) != nullptr;
}

// Only the point is converted to metres. An impulse whose line misses the centre of mass also
// changes the body's spin.
void World::applyImpulse(BodyId id, Vec impulse, Vec point) {
    b2Body* body = impl_->find(id);
    if (!body || !finite(impulse) || !finite(point)) return;
    body->ApplyLinearImpulse(b2Vec2(static_cast<float>(impulse.x), static_cast<float>(impulse.y)),
                             toMetres(point), true);
}

void World::applyImpulse(BodyId id, Vec impulse) {
    b2Body* body = impl_->find(id);
    if (!body || !finite(impulse)) return;
    body->ApplyLinearImpulseToCenter(b2Vec2(static_cast<float>(impulse.x), static_cast<float>(impulse.y)),
                                     true);
}

Vec World::position(BodyId id) const {
    b2Body* body = impl_->find(id);
    return body ? toUnits(body->GetPosition()) : Vec{};
}

double World::angle(BodyId id) const {
    b2Body* body = impl_->find(id);
    return body ? body->GetAngle() * kDegrees : 0;
}

Vec World::velocity(BodyId id) const {
    b2Body* body = impl_->find(id);
    return body ? toUnits(body->GetLinearVelocity()) : Vec{};
}

// The reference points into the slot, so copy the string before calling add(), which may move the
// slots, or remove(), which clears it.
const std::string& World::role(BodyId id) const {
    const Impl::BodySlot* s = impl_->slot(id);
    return s ? s->role : kNoRole;
}

double World::value(BodyId id) const {
    const Impl::BodySlot* s = impl_->slot(id);
    return s ? s->value : 0;
}

// Box2D's order of the two bodies carries no meaning, so both orders are tried. When roleA equals
// roleB the first test decides and the contact's own order is kept.
std::optional<std::pair<BodyId, BodyId>> World::match(const Contact& c, std::string_view roleA,
                                                      std::string_view roleB) const {
    const std::string& ra = role(c.a);
    const std::string& rb = role(c.b);
    if (ra == roleA && rb == roleB) return std::pair{c.a, c.b};
    if (ra == roleB && rb == roleA) return std::pair{c.b, c.a};
    return std::nullopt;
}

int World::advance(double ms) {
    // Time passed in during a delivery is not added to what is owed.
    if (stopped_ || delivering_) return 0;
    if (finite(ms) && ms > 0) owedMs_ += ms;
    // The small allowance keeps a 1000/60 ms frame from falling a rounding error short of its step.
    const double owed = std::floor((owedMs_ + 1e-6) / kStepMs);
    // With steps of about 16.67 ms, 40 ms runs 2 steps and keeps about 6.67 ms, while 200 ms would
    // be 12 steps, so it runs 8 and owes nothing. The comparison is made in double, so a huge
    // value never reaches the cast to int.
    int due = kMaxStepsPerAdvance;
    if (owed > kMaxStepsPerAdvance) {
        owedMs_ = 0;
    } else {
        due = static_cast<int>(owed);
        // The allowance can grant a step slightly early, which would leave a tiny negative
        // remainder; max() holds it at zero.
        owedMs_ = std::max(0.0, owedMs_ - due * kStepMs);
    }
    int ran = 0;
    // stopped_ is tested before each step because a contact listener may call stop(); the step
    // that delivered that contact still counts.
    for (; ran < due && !stopped_; ++ran) step();
    return ran;
}

void World::step() {
    Impl& m = *impl_;
    if (stopped_ || delivering_) return;
    m.stepping = true;
    m.world.Step(static_cast<float>(kStepMs / 1000.0), m.velocityIterations, m.positionIterations);
    m.stepping = false;
    ++steps_;

    if (m.pending.empty()) return;
    // Swapping hands the emptied vector's memory back to pending. With no listener set the batch
    // is still cleared below, so contacts are not saved for a listener set later.
    m.delivering.swap(m.pending);
    m.pending.clear();
    delivering_ = true;
    for (const Impl::Pending& p : m.delivering) {
        if (stopped_ || !listener_) break;
        if (!m.find(p.a) || !m.find(p.b)) continue;  // removed by an earlier delivery
        ContactListener listener = listener_;        // the listener may replace itself
        listener(Contact{p.phase, p.a, p.b});
    }
    delivering_ = false;
    m.delivering.clear();
}

void World::stop() {
    stopped_ = true;
    owedMs_ = 0;
}

void World::setIterations(int velocity, int position) {
    // At least one pass of each kind always runs: setIterations(0, -2) gives 1 and 1.
    impl_->velocityIterations = std::max(1, velocity);
    impl_->positionIterations = std::max(1, position);
}

size_t World::bodyCount() const {
    // A running count, because bodies.size() also includes freed slots.
    return impl_->liveBodies;
}
size_t World::jointCount() const {
    return impl_->liveJoints;
}

}  // namespace engine::physics
