/*
 * Checks how particle descriptions are read, first from JSON text in memory and then through files
 * on disk. Both entry points give a result that tests as true when it holds a description and
 * otherwise carries an error text, so the tests look at one side or the other. Most cases start
 * from one complete, valid description and change a single key, so a failure can be put down to
 * that change. The loader adds two things to the parser: it takes the picture's folder from the
 * description's own path, and it requires the picture to exist.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/particles/ParticleDescription.h"
#include "engine/platform/Files.h"

namespace {

using namespace engine;
using nlohmann::json;
namespace fs = std::filesystem;

// Every key of the set, each with a value of its own so a mixed-up field shows.
json everyKey() {
    // Each inner pair starts with a string, so nlohmann builds an object here and not an array.
    // The values from startParticleSize to tangentialAccelVariance run 5 to 20, with gravityy
    // negative, and those from maxRadius to rotationEndVariance run 23 to 32. The loops in
    // ReadsEveryKey count along these runs, so a key added or renumbered in the middle must be
    // matched there.
    return json{{"configName", "sparks"},
                {"maxParticles", 42},
                {"angle", 91},
                {"angleVariance", 2},
                {"duration", 3.5},
                {"blendFuncSource", 1},
                {"blendFuncDestination", 1},
                {"startColorRed", 0.11},
                {"startColorGreen", 0.12},
                {"startColorBlue", 0.13},
                {"startColorAlpha", 0.14},
                {"startColorVarianceRed", 0.21},
                {"startColorVarianceGreen", 0.22},
                {"startColorVarianceBlue", 0.23},
                {"startColorVarianceAlpha", 0.24},
                {"finishColorRed", 0.31},
                {"finishColorGreen", 0.32},
                {"finishColorBlue", 0.33},
                {"finishColorAlpha", 0.34},
                {"finishColorVarianceRed", 0.41},
                {"finishColorVarianceGreen", 0.42},
                {"finishColorVarianceBlue", 0.43},
                {"finishColorVarianceAlpha", 0.44},
                {"startParticleSize", 5},
                {"startParticleSizeVariance", 6},
                {"finishParticleSize", 7},
                {"finishParticleSizeVariance", 8},
                {"sourcePositionx", 9},
                {"sourcePositiony", 10},
                {"sourcePositionVariancex", 11},
                {"sourcePositionVariancey", 12},
                {"speed", 13},
                {"speedVariance", 14},
                {"gravityx", 15},
                {"gravityy", -16},
                {"radialAcceleration", 17},
                {"radialAccelVariance", 18},
                {"tangentialAcceleration", 19},
                {"tangentialAccelVariance", 20},
                {"particleLifespan", 2},
                {"particleLifespanVariance", 0.5},
                {"emitterType", 1},
                {"maxRadius", 23},
                {"maxRadiusVariance", 24},
                {"minRadius", 25},
                {"minRadiusVariance", 26},
                {"rotatePerSecond", 27},
                {"rotatePerSecondVariance", 28},
                {"rotationStart", 29},
                {"rotationStartVariance", 30},
                {"rotationEnd", 31},
                {"rotationEndVariance", 32},
                {"textureFileName", "spark.png"}};
}

TEST(ParticleDescription, ReadsEveryKey) {
    const auto r = parseParticleDescription(everyKey().dump(), "images/fx");
    // An ASSERT leaves the test here on failure, before the description that would not exist is
    // dereferenced.
    ASSERT_TRUE(r) << r.error;
    const ParticleDescription& d = *r.description;
    EXPECT_EQ(d.configName, "sparks");
    EXPECT_EQ(d.maxParticles, 42);
    EXPECT_EQ(d.angle, 91);
    EXPECT_EQ(d.angleVariance, 2);
    EXPECT_EQ(d.duration, 3.5);
    EXPECT_EQ(d.blendFuncSource, 1);
    EXPECT_EQ(d.blendFuncDestination, 1);
    // Derived from the blend pair, not read from a key of its own: 1 and 1 is additive, while the
    // default pair in the next test is not.
    EXPECT_TRUE(d.additive());
    EXPECT_EQ(d.startColor, (Color{0.11f, 0.12f, 0.13f, 0.14f}));
    EXPECT_EQ(d.startColorVariance, (Color{0.21f, 0.22f, 0.23f, 0.24f}));
    EXPECT_EQ(d.finishColor, (Color{0.31f, 0.32f, 0.33f, 0.34f}));
    EXPECT_EQ(d.finishColorVariance, (Color{0.41f, 0.42f, 0.43f, 0.44f}));
    // The order must follow the keys in everyKey(), since a field is checked by its position.
    // gravityy is negated because it was given as -16, which puts 16 at index 11 where 5 + 11 is
    // expected.
    const double sizes[] = {d.startParticleSize,
                            d.startParticleSizeVariance,
                            d.finishParticleSize,
                            d.finishParticleSizeVariance,
                            d.sourcePositionx,
                            d.sourcePositiony,
                            d.sourcePositionVariancex,
                            d.sourcePositionVariancey,
                            d.speed,
                            d.speedVariance,
                            d.gravityx,
                            -d.gravityy,
                            d.radialAcceleration,
                            d.radialAccelVariance,
                            d.tangentialAcceleration,
                            d.tangentialAccelVariance};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(sizes[i], 5 + i) << "field " << i;
    EXPECT_EQ(d.particleLifespan, 2);
    EXPECT_EQ(d.particleLifespanVariance, 0.5);
    EXPECT_EQ(d.emitterType, ParticleDescription::Mode::Radial);
    const double radial[] = {d.maxRadius,          d.maxRadiusVariance,     d.minRadius,
                             d.minRadiusVariance,  d.rotatePerSecond,       d.rotatePerSecondVariance,
                             d.rotationStart,      d.rotationStartVariance, d.rotationEnd,
                             d.rotationEndVariance};
    // The same check by position for the radial fields: index 0 is maxRadius at 23 and index 9 is
    // rotationEndVariance at 32.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(radial[i], 23 + i) << "radial field " << i;
    EXPECT_EQ(d.textureFileName, "spark.png");
    EXPECT_EQ(d.texturePath, "images/fx/spark.png");
    // 42 particles at most, each living 2 seconds, gives 42 / 2 = 21 a second. The lifespan
    // variance of 0.5 does not enter into it.
    EXPECT_DOUBLE_EQ(d.emissionRate(), 21);
}

TEST(ParticleDescription, MissingKeysTakeTheDefaults) {
    // The picture's name is the one key given, because a description without one is refused. The
    // folder is empty, so the path expected below is the bare name with no slash in front.
    const auto r = parseParticleDescription(R"({"textureFileName": "dot.png"})", "");
    ASSERT_TRUE(r) << r.error;
    const ParticleDescription& d = *r.description;
    EXPECT_EQ(d.maxParticles, 0);
    EXPECT_EQ(d.duration, -1);  // endless
    EXPECT_EQ(d.blendFuncSource, 770);
    EXPECT_EQ(d.blendFuncDestination, 771);
    EXPECT_FALSE(d.additive());
    EXPECT_EQ(d.emitterType, ParticleDescription::Mode::Gravity);
    EXPECT_EQ(d.startColor, (Color{0, 0, 0, 0}));
    EXPECT_EQ(d.speed, 0);
    EXPECT_EQ(d.particleLifespan, 0);
    EXPECT_EQ(d.emissionRate(), 0);  // no lifespan: nothing to emit, rather than infinitely many
    EXPECT_EQ(d.texturePath, "dot.png");
}

TEST(ParticleDescription, WrongTypesAndBadTextGiveAnErrorNotADescription) {
    struct Case {
        std::string text;
        std::string errorHas;
    };
    // Swaps one value in an otherwise valid description, so that value is the only possible cause
    // of the error.
    auto with = [](const char* key, json value) {
        json j = everyKey();
        j[key] = std::move(value);
        return j.dump();
    };
    // A key that is present with the wrong type is an error, even when it is null; defaults are
    // for absent keys only. Numbers in quotes and booleans are not converted. The emitterType 0.5
    // is a number, but cutting it down to 0 would quietly choose a mode, so it has to be refused
    // like 2.
    const Case cases[] = {
        {"", "not valid JSON"},
        {"{\"maxParticles\": 3,", "not valid JSON"},
        {"[1, 2]", "not a JSON object"},
        {"\"rain\"", "not a JSON object"},
        {with("maxParticles", "40"), "\"maxParticles\" is not a number"},
        {with("speed", nullptr), "\"speed\" is not a number"},
        {with("gravityy", json::array({1})), "\"gravityy\" is not a number"},
        {with("startColorAlpha", true), "\"startColorAlpha\" is not a number"},
        {with("finishColorVarianceBlue", json::object()), "\"finishColorVarianceBlue\" is not a number"},
        {with("textureFileName", 7), "\"textureFileName\" is not a string"},
        {with("configName", false), "\"configName\" is not a string"},
        {with("emitterType", 2), "emitterType"},
        {with("emitterType", 0.5), "emitterType"},
    };
    for (const Case& c : cases) {
        const auto r = parseParticleDescription(c.text, "images");
        EXPECT_FALSE(r) << c.text;
        // Only a part of the message is compared, so the words around it may change, but it must
        // still name the key at fault.
        EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << c.text << " gave: " << r.error;
    }
}

TEST(ParticleDescription, OutOfRangeCountsAreClamped) {
    json j = everyKey();
    // More than a 32-bit integer can hold, so converting before clamping could produce an
    // unrelated count instead of the limit.
    j["maxParticles"] = 1e12;
    EXPECT_EQ(parseParticleDescription(j.dump(), "")->maxParticles, ParticleDescription::kParticleLimit);
    j["maxParticles"] = -5;
    EXPECT_EQ(parseParticleDescription(j.dump(), "")->maxParticles, 0);
}

TEST(ParticleDescription, TextureIsNamedSafelyOrReplaced) {
    // A null name removes the key altogether. Storing the null would test the wrong-type error
    // instead of a missing name.
    auto texture = [](json name) {
        json j = everyKey();
        if (name.is_null())
            j.erase("textureFileName");
        else
            j["textureFileName"] = std::move(name);
        return j;
    };
    EXPECT_FALSE(parseParticleDescription(texture(nullptr).dump(), "images"));
    EXPECT_FALSE(parseParticleDescription(texture("").dump(), "images"));
    json embedded = texture(nullptr);
    // Picture data inside the description does not stand in for a file name, and the error has to
    // say that this is the reason.
    embedded["textureImageData"] = "H4sIAAAA";
    EXPECT_NE(parseParticleDescription(embedded.dump(), "images").error.find("embedded"), std::string::npos);
    // Names that would leave the resources are refused, not followed.
    for (const char* bad : {"../../../etc/passwd", "/etc/passwd", "a/../../b.png"})
        EXPECT_FALSE(parseParticleDescription(texture(bad).dump(), "images")) << bad;
    // The leading "./" is dropped when the name is joined to the folder, so one picture has one
    // path.
    EXPECT_EQ(parseParticleDescription(texture("./sub/p.png").dump(), "images")->texturePath,
              "images/sub/p.png");

    // An override replaces the name inside the file, and stands in when the file names none.
    EXPECT_EQ(
        parseParticleDescription(texture("spark.png").dump(), "images", "images/other.png")->texturePath,
        "images/other.png");
    // The override is a whole path from the resources root and is not joined to the folder, or
    // this would come out as images/images/other.png.
    EXPECT_EQ(parseParticleDescription(texture(nullptr).dump(), "images", "images/other.png")->texturePath,
              "images/other.png");
    // The override must stay inside the resources too, and a good name in the file does not rescue
    // a bad override.
    EXPECT_FALSE(parseParticleDescription(texture("spark.png").dump(), "images", "../other.png"));
}

// A resources folder of our own, removed afterwards.
struct TempResources {
    // The process id keeps test processes running at the same time out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("particles-res-" + std::to_string(::getpid()));
    TempResources() { fs::create_directories(root / "fx"); }
    // Runs even when an ASSERT leaves the test early, so the folder does not stay behind.
    ~TempResources() { fs::remove_all(root); }
    // The stream is a temporary that is flushed and closed at the end of the statement, so the
    // loader can read the whole text straight away. It does not create folders: only the root and
    // fx exist.
    void write(const std::string& rel, const std::string& text) const { std::ofstream(root / rel) << text; }
};

TEST(ParticleDescription, LoadsThroughFilesAndChecksThePicture) {
    TempResources res;
    // Declared after the folder, so it is destroyed before the folder is removed.
    ScratchFiles files(res.root);
    res.write("fx/burst.json", everyKey().dump());
    res.write("fx/broken.json", "{\"maxParticles\": ");

    // The description itself is valid, but it names spark.png, which is looked for beside it in fx
    // and has not been written yet.
    auto missingPicture = loadParticleDescription(files, "fx/burst.json");
    EXPECT_FALSE(missingPicture);
    EXPECT_NE(missingPicture.error.find("fx/spark.png"), std::string::npos) << missingPicture.error;

    // Plain text is enough because loading checks that the picture is there and does not decode
    // it.
    res.write("fx/spark.png", "not really a picture, but there");
    auto ok = loadParticleDescription(files, "fx/burst.json");
    ASSERT_TRUE(ok) << ok.error;
    EXPECT_EQ(ok.description->texturePath, "fx/spark.png");

    // The override is the picture that must exist; fx/spark.png being present does not make up for
    // it.
    EXPECT_FALSE(loadParticleDescription(files, "fx/burst.json", "fx/elsewhere.png"));
    EXPECT_NE(loadParticleDescription(files, "fx/none.json").error.find("fx/none.json"), std::string::npos);
    EXPECT_NE(loadParticleDescription(files, "fx/broken.json").error.find("not valid JSON"),
              std::string::npos);
    EXPECT_FALSE(loadParticleDescription(files, "../fx/burst.json"));
}

TEST(ParticleDescription, EveryShippedDescriptionLoads) {
    ScratchFiles files(SLOTS_RESOURCES_DIR);
    // The list is kept by hand, so a newly shipped description is covered only once its path is
    // added here.
    const char* shipped[] = {"images/particles/bonus-particle.json",
                             "images/particles/dollar-particle.json",
                             "images/particles/level-up.json",
                             "images/particles/rain.json",
                             "images/particles/scatter-icon.json",
                             "images/particles/starburst.json",
                             "images/particles/timer.json",
                             "images/particles/wild-particle.json",
                             "minigames/select_card/images/bomb.json",
                             "minigames/select_card/images/stars.json",
                             "minigames/wheel/images/starburst.json",
                             "minigames/wheel/images/winner.json"};
    for (const char* path : shipped) {
        const auto r = loadParticleDescription(files, path);
        ASSERT_TRUE(r) << path << ": " << r.error;
        // A rate above zero needs both a particle count and a lifespan. A file whose keys were
        // misspelt would still load on the defaults, but with a rate of 0.
        EXPECT_GT(r.description->emissionRate(), 0) << path;
    }
    // The folder comes from the description's path and the file name from inside it, which here
    // differs from the description's own name.
    EXPECT_EQ(loadParticleDescription(files, "minigames/select_card/images/bomb.json")->texturePath,
              "minigames/select_card/images/bomb-particle.png");
}

}  // namespace
