#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace engine::physics {

// Units. Box2D is tuned for moving objects of 0.1 to 10 m. Ours are given in canvas units: a rope
// link is 10 x 12, a ball 28 to 40 in radius, a barrel 190 x 180, the floor 720 wide. At 30 units to
// the metre the moving ones are 0.33 to 2.7 m and the largest static one 24 m, all inside that
// range, and Box2D's fixed limits stay out of the way (its speed cap of 2 m a step is 3600 units a
// second; its 0.005 m slop is 0.15 units, under a pixel).
//
// Everything the world takes or gives that has a length is in canvas units, y growing downwards,
// angles in degrees clockwise, as the display tree has them. What has no length on the canvas is
// in the world's own units and handed to Box2D as it stands: gravity in m/s², density in kg/m²,
// impulses in N·s, velocities given back in canvas units a second.
inline constexpr double kUnitsPerMetre = 30.0;

struct Vec {
    double x = 0;
    double y = 0;
};

enum class BodyType { Static, Dynamic };

struct Material {
    double density = 0;  // kg/m²; a static body ignores it
    double friction = 0.2;
    double bounce = 0;  // restitution, 0..1
};

// The one shape of a body, placed relative to the body's position (canvas units).
struct Shape {
    enum class Kind { Box, Circle };
    Kind kind = Kind::Box;
    double width = 1, height = 1;  // a box's size
    double radius = 0.5;           // a circle's
    Vec offset;                    // the shape's centre from the body's position
    double angle = 0;              // a box's turn about its own centre, degrees clockwise

    static Shape box(double width, double height, Vec offset = {}, double angle = 0);
    static Shape circle(double radius, Vec offset = {});
    // A stroke of `width` from a to b, square ends included, so strokes drawn end to end join
    // without a gap; a stroke shorter than its width is a width x width square.
    static Shape line(Vec a, Vec b, double width);
};

struct BodyDef {
    BodyType type = BodyType::Dynamic;
    std::string role;  // what contacts report the body as; empty for none
    Vec position;      // canvas units
    double angle = 0;  // degrees clockwise
    Shape shape;
    Material material;
    bool sensor = false;  // reports contacts, never collides
    int group = 0;        // bodies that share a negative group never collide with each other (-32768..32767)
    double value = 0;     // a number the game keeps on the body (a barrel's prize)
};

// Handles: a removed body's or joint's handle stays stale for good (its slot's generation moves
// on), so a handle kept past its body never reaches another one.
struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no body
    explicit operator bool() const { return generation != 0; }
    bool operator==(const BodyId&) const = default;
};
struct JointId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const JointId&) const = default;
};

enum class ContactPhase { Began, Ended };

struct Contact {
    ContactPhase phase = ContactPhase::Began;
    BodyId a, b;
};

// A Box2D world stepped at a fixed 60 Hz. Contacts found during a step are queued and delivered,
// in the order Box2D found them, once the step is over, so the listener may add and remove bodies
// and joints (Box2D forbids that inside its callbacks). A contact whose body was removed by an
// earlier delivery of the same batch is dropped, and removing a body reports nothing: a body that
// is gone no longer touches anything.
class World {
  public:
    static constexpr double kStepMs = 1000.0 / 60.0;
    // A frame longer than this many steps (the app stalled or came back) runs only these and drops
    // the rest of its time, so one slow frame never snowballs into the next.
    static constexpr int kMaxStepsPerAdvance = 8;
    using ContactListener = std::function<void(const Contact&)>;

    explicit World(Vec gravity);  // m/s², y downwards
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // An empty handle for a definition Box2D cannot take: a size under half a unit, a number that is
    // not finite, a negative density.
    BodyId add(const BodyDef& def);
    void remove(BodyId body);  // with its joints; harmless for a stale handle
    bool exists(BodyId body) const;
    // A pivot (revolute joint) between a and b about `anchor` (canvas units); jointed bodies never
    // collide with each other. Empty when either body is gone.
    JointId pivot(BodyId a, BodyId b, Vec anchor);
    void remove(JointId joint);
    bool exists(JointId joint) const;

    void applyImpulse(BodyId body, Vec impulse, Vec point);  // N·s at a canvas point; wakes the body
    void applyImpulse(BodyId body, Vec impulse);             // at its centre of mass

    Vec position(BodyId body) const;  // the body's origin, canvas units ({} when gone)
    double angle(BodyId body) const;  // degrees clockwise
    Vec velocity(BodyId body) const;  // canvas units a second
    const std::string& role(BodyId body) const;
    double value(BodyId body) const;

    // The two bodies of a contact as (one of roleA, one of roleB), in either order; nothing when the
    // contact is not between those roles.
    std::optional<std::pair<BodyId, BodyId>> match(const Contact& c, std::string_view roleA,
                                                   std::string_view roleB) const;

    void onContact(ContactListener listener) { listener_ = std::move(listener); }

    // Adds `ms` to the time owed and runs every whole step it covers (at most kMaxStepsPerAdvance);
    // returns the steps run. Nothing while stopped.
    int advance(double ms);
    // One step, then that step's contacts. Ignored inside a contact delivery and while stopped.
    void step();
    // A stopped world keeps its bodies but no longer moves or reports, and owes no time.
    void stop();
    bool stopped() const { return stopped_; }

    // Box2D's solver passes per step; more keeps long chains from stretching.
    void setIterations(int velocity, int position);

    uint64_t steps() const { return steps_; }
    size_t bodyCount() const;
    size_t jointCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    ContactListener listener_;
    double owedMs_ = 0;
    uint64_t steps_ = 0;
    bool stopped_ = false;
    bool delivering_ = false;
};

}  // namespace engine::physics
