// The assets service over real files in a temporary resource folder, read through Files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/Assets.h"
#include "engine/display/Display.h"
#include "engine/runtime/Runtime.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

const fs::path kPictures = fs::path(SLOTS_FIXTURES_DIR) / "render";
const fs::path kGameParticles = fs::path(SLOTS_RESOURCES_DIR) / "images/particles";

// A resource folder of our own, removed afterwards; files are written or copied in as a case needs.
struct Resources {
    fs::path root;
    explicit Resources(const std::string& name) {
        root = fs::temp_directory_path() / ("assets-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Resources() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void write(const std::string& rel, const std::string& text) const {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel, std::ios::binary) << text;
    }
    void copy(const fs::path& from, const std::string& rel) const {
        fs::create_directories((root / rel).parent_path());
        fs::copy_file(from, root / rel, fs::copy_options::overwrite_existing);
    }
};

TEST(Assets, APictureSizeIsReadOnceThroughFilesAndRemembered) {
    Resources res("sizes");
    res.copy(kPictures / "arrow.png", "images/arrow.png");
    res.copy(kPictures / "photo.jpg", "images/photo.jpg");
    ScratchFiles files(res.root);
    std::vector<std::string> log;
    Assets assets(files, [&](const std::string& line) { log.push_back(line); });
    EXPECT_EQ(assets.pictureSize("images/arrow.png"), std::make_pair(64, 40));
    EXPECT_EQ(assets.pictureSize("images/photo.jpg"), std::make_pair(96, 64));
    EXPECT_TRUE(log.empty());

    // Read once: the file changing or going afterwards does not change the answer...
    res.copy(kPictures / "sheet.png", "images/arrow.png");
    fs::remove(res.root / "images/photo.jpg");
    EXPECT_EQ(assets.pictureSize("images/arrow.png"), std::make_pair(64, 40));
    EXPECT_EQ(assets.pictureSize("images/photo.jpg"), std::make_pair(96, 64));
    // ...while a fresh service over the same Files reads what is there now.
    Assets fresh(files);
    EXPECT_EQ(fresh.pictureSize("images/arrow.png"), std::make_pair(128, 32));
    EXPECT_FALSE(fresh.pictureSize("images/photo.jpg"));

    // The bytes the renderer decodes are the file's, shared while someone holds them.
    const AssetBytes a = fresh.pictureBytes("images/arrow.png"), b = fresh.pictureBytes("images/arrow.png");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->size(), fs::file_size(res.root / "images/arrow.png"));
}

TEST(Assets, ReadsComeFromTheFilesResourceRootWhereverThatIs) {
    // The same game path in two bundles: each service sees its own Files' folder, never the working
    // folder, so the game reads the same from a folder or from inside an app package.
    Resources one("root-one"), two("root-two");
    one.copy(kPictures / "arrow.png", "images/logo.png");
    two.copy(kPictures / "sheet.png", "images/logo.png");
    ScratchFiles filesOne(one.root), filesTwo(two.root);
    Assets a(filesOne), b(filesTwo);
    EXPECT_EQ(a.pictureSize("images/logo.png"), std::make_pair(64, 40));
    EXPECT_EQ(b.pictureSize("images/logo.png"), std::make_pair(128, 32));

    // A documents picture (a screenshot) is named by its full path and read as a document.
    ASSERT_TRUE(filesOne.writeDocumentAtomic("shot.png", *filesTwo.readResource("images/logo.png")));
    EXPECT_EQ(a.pictureSize((filesOne.documentsDir() / "shot.png").string()), std::make_pair(128, 32));

    // The runtime's own service, handed to its stage: newImage sizes pictures from the runtime's Files.
    Backends backends;
    backends.files = std::make_unique<ScratchFiles>(two.root);
    Runtime rt(Runtime::Mode::Virtual, 1, std::move(backends));
    Image& img = newImage(rt.sceneLayer(), "images/logo.png", 10, 20);
    EXPECT_EQ(img.width(), 128);
    EXPECT_EQ(img.height(), 32);
    EXPECT_EQ(&rt.assets().files(), &rt.files());
}

TEST(Assets, AParticleDescriptionIsReadOnceAndSharedByItsUsers) {
    Resources res("particles");
    res.copy(kGameParticles / "starburst.json", "images/particles/starburst.json");
    res.copy(kGameParticles / "starburst.png", "images/particles/starburst.png");
    ScratchFiles files(res.root);
    Assets assets(files);
    bool firstLook = false;
    const auto& popup = assets.particleDescription("images/particles/starburst.json", {}, &firstLook);
    ASSERT_TRUE(popup) << popup.error;
    EXPECT_TRUE(firstLook);
    EXPECT_EQ(popup->texturePath, "images/particles/starburst.png");
    fs::remove(res.root / "images/particles/starburst.json");  // no second read is needed
    const auto& machine = assets.particleDescription("images/particles/starburst.json", {}, &firstLook);
    EXPECT_FALSE(firstLook);
    EXPECT_EQ(&machine, &popup);  // one description, two users
    // Another picture for the same description is a description of its own.
    res.copy(kGameParticles / "starburst.json", "images/particles/starburst.json");
    const auto& tinted =
        assets.particleDescription("images/particles/starburst.json", "images/particles/starburst.png");
    EXPECT_NE(&tinted, &popup);
}

TEST(Assets, MissingOrMalformedAssetsGiveNothingAndANoteNeverACrash) {
    Resources res("broken");
    res.write("images/text.png", "not a picture at all, just some words here");
    res.write("images/short.png", "\x89PNG");
    res.write("fx/broken.json", "{ \"maxParticles\": ");
    res.write("fx/wrongtype.json", R"({"maxParticles": "many", "textureFileName": 7})");
    res.write("fx/nopicture.json", R"({"maxParticles": 10, "textureFileName": "gone.png"})");
    res.write("sounds/empty.ogg", "");
    ScratchFiles files(res.root);
    std::vector<std::string> log;
    Assets assets(files, [&](const std::string& line) { log.push_back(line); });

    struct Case {
        const char* what;
        std::function<bool()> givesNothing;
    } cases[] = {
        {"missing picture", [&] { return !assets.pictureSize("images/none.png"); }},
        {"text named .png", [&] { return !assets.pictureSize("images/text.png"); }},
        {"cut-short picture", [&] { return !assets.pictureSize("images/short.png"); }},
        {"picture outside the resources", [&] { return !assets.pictureSize("../images/text.png"); }},
        {"absolute path outside the documents",
         [&] { return !assets.pictureSize((res.root / "images/text.png").string()); }},
        {"missing picture bytes", [&] { return !assets.pictureBytes("images/none.png"); }},
        {"missing description", [&] { return !assets.particleDescription("fx/none.json"); }},
        {"bad JSON", [&] { return !assets.particleDescription("fx/broken.json"); }},
        {"wrong types", [&] { return !assets.particleDescription("fx/wrongtype.json"); }},
        {"description without its picture", [&] { return !assets.particleDescription("fx/nopicture.json"); }},
        {"missing sound", [&] { return !assets.soundBytes("sounds/none.ogg"); }},
        {"empty sound", [&] { return !assets.soundBytes("sounds/empty.ogg"); }},
        {"missing font file", [&] { return !assets.fontBytes("fonts/none.ttf"); }},
        {"no font table",
         [&] { return assets.fonts().files.empty() && assets.fonts().warnings.size() == 1; }},
    };
    for (const auto& c : cases) {
        const size_t before = log.size();
        EXPECT_TRUE(c.givesNothing()) << c.what;
        EXPECT_EQ(log.size(), before + 1) << c.what;  // one note the first time
        c.givesNothing();
        EXPECT_EQ(log.size(), before + 1) << c.what;  // and no more after
    }
}

TEST(Assets, TheFontTableKeepsOnlyPlainFileNamesInTheFontsFolder) {
    struct Case {
        const char* json;
        size_t names, warnings;
    } cases[] = {
        {R"({"Bebas Neue": "BebasNeue.ttf", "Star Jedi": "Starjedi.ttf"})", 2, 0},
        {"not json at all", 0, 1},
        {R"(["a list"])", 0, 1},
        {R"({"Good": "good.ttf", "Number": 12, "Escape": "../x.ttf", "Nested": "sub/a.ttf"})", 1, 3},
    };
    for (const auto& c : cases) {
        Resources res("fonts");
        res.write("fonts/fonts.json", c.json);
        res.write("fonts/good.ttf", "font bytes");
        ScratchFiles files(res.root);
        Assets assets(files);
        const FontTable& t = assets.fonts();
        EXPECT_EQ(t.files.size(), c.names) << c.json;
        EXPECT_EQ(t.warnings.size(), c.warnings) << c.json;
        if (t.files.count("Good")) {
            EXPECT_EQ(t.files.at("Good"), "fonts/good.ttf");
            const AssetBytes held = assets.fontBytes(t.files.at("Good"));
            ASSERT_TRUE(held);
            EXPECT_EQ(*held, "font bytes");
            EXPECT_EQ(assets.fontBytes("fonts/good.ttf"), held);  // shared while an open font reads it
        }
    }
}

}  // namespace
