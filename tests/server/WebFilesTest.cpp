// The built web game served from memory: which file a path names, its type, its cached forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "server/WebFiles.h"
#include "tests/server/ServerFixture.h"

namespace {

namespace fs = std::filesystem;
using slots_server::WebFiles;
using slots_server::WebReply;

// Parent folders come first because an ofstream does not create them. The stream is a temporary,
// so the bytes are flushed and the file closed when its statement ends, and a load right after the
// call sees them whole. Writing to an existing path replaces its content.
void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string header(const WebReply& r, const std::string& name) {
    for (const auto& [n, v] : r.headers)
        if (n == name) return v;
    return "<none>";
}

std::string body(const WebReply& r) {
    return r.body ? *r.body : "<none>";
}

// A build folder as the web build leaves it, with a secret beside it and a link out of it.
class WebFolder : public ::testing::Test {
  protected:
    // Must stay declared before root: members are initialised in declaration order, and root is
    // built from dir.
    server_test::TempDir dir;
    fs::path root = fs::path(dir.file("web"));
    WebFolder() {
        write(root / "index.html", "<!doctype html>page");
        write(root / "slots.0123abcd.wasm", "wasm bytes");
        // The .br and .gz files hold plain marker text, different from the wasm's own, so the body
        // alone tells which form was sent. The wasm has both forms, slots.js has just the gz and
        // index.html has neither.
        write(root / "slots.0123abcd.wasm.br", "br form");
        write(root / "slots.0123abcd.wasm.gz", "gz form");
        write(root / "slots.js", "js");
        write(root / "slots.js.gz", "js gz");
        write(root / "help/index.html", "help page");
        write(root / ".git/config", "hidden");
        write(root / "script.txt", "seed 1");
        write(fs::path(dir.file("secret.txt")), "outside");
        // The link's target exists and is readable, so a 404 for /link.txt cannot come from a
        // dangling link.
        fs::create_symlink(fs::path(dir.file("secret.txt")), root / "link.txt");
    }
};

TEST_F(WebFolder, APathNamesAFileOfTheBuildOrNothing) {
    const WebFiles web = WebFiles::load(root);
    struct Case {
        const char* path;
        int status;
        const char* type;
        const char* bytes;
    } cases[] = {
        {"/", 200, "text/html; charset=utf-8", "<!doctype html>page"},
        {"/index.html?script=script.txt", 200, "text/html; charset=utf-8", "<!doctype html>page"},
        {"/slots.0123abcd.wasm", 200, "application/wasm", "wasm bytes"},
        {"/slots.js", 200, "text/javascript; charset=utf-8", "js"},
        {"/script.txt", 200, "text/plain; charset=utf-8", "seed 1"},
        {"/help/", 200, "text/html; charset=utf-8", "help page"},
        {"//help/index.html", 200, "text/html; charset=utf-8", "help page"},
        {"/missing.js", 404, "text/plain; charset=utf-8", "not found"},
        {"/../secret.txt", 404, "text/plain; charset=utf-8", "not found"},
        {"/help/../../secret.txt", 404, "text/plain; charset=utf-8", "not found"},
        {"/link.txt", 404, "text/plain; charset=utf-8", "not found"},
        {"/.git/config", 404, "text/plain; charset=utf-8", "not found"},
        {"/help", 404, "text/plain; charset=utf-8", "not found"},
    };
    // The rows differ in one detail at a time: the query after "?" plays no part in finding the
    // file, and "/help/" finds the folder's index.html while "/help" without the slash is a 404.
    for (const Case& c : cases) {
        const WebReply r = web.get(c.path, "", "");
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(header(r, "Content-Type"), c.type) << c.path;
        EXPECT_EQ(body(r), c.bytes) << c.path;
    }
    // The wasm with 0123abcd in its name may be kept for 365 x 86400 = 31536000 seconds without
    // asking again. The page and slots.js keep their names across builds, so a browser must check
    // them each time.
    EXPECT_EQ(header(web.get("/slots.0123abcd.wasm", "", ""), "Cache-Control"), "public, max-age=31536000, immutable");
    EXPECT_EQ(header(web.get("/", "", ""), "Cache-Control"), "no-cache");
    EXPECT_EQ(header(web.get("/slots.js", "", ""), "Cache-Control"), "no-cache");
    EXPECT_EQ(header(web.get("/", "", ""), "X-Content-Type-Options"), "nosniff");
}

TEST_F(WebFolder, ThePrecompressedFormIsSentOnlyWhereTheBrowserTakesIt) {
    const WebFiles web = WebFiles::load(root);
    struct Case {
        const char* path;
        const char* acceptEncoding;
        const char* bytes;
        const char* coding;
    } cases[] = {
        {"/slots.0123abcd.wasm", "gzip, deflate, br", "br form", "br"},
        {"/slots.0123abcd.wasm", "gzip", "gz form", "gzip"},
        {"/slots.0123abcd.wasm", "br;q=0, gzip;q=0.5", "gz form", "gzip"},
        {"/slots.0123abcd.wasm", "*", "br form", "br"},
        {"/slots.0123abcd.wasm", "*, br;q=0", "gz form", "gzip"},
        {"/slots.0123abcd.wasm", "*;q=0", "wasm bytes", "<none>"},
        {"/slots.0123abcd.wasm", "identity", "wasm bytes", "<none>"},
        {"/slots.0123abcd.wasm", "", "wasm bytes", "<none>"},
        {"/slots.js", "br, GZIP", "js gz", "gzip"},
        {"/slots.js", "br", "js", "<none>"},
        {"/index.html", "gzip, br", "<!doctype html>page", "<none>"},
    };
    // With both forms accepted br wins, even when gzip is listed first. A coding's own entry
    // outranks the wildcard: "*, br;q=0" rules br out and leaves gzip to the "*". For slots.js,
    // "br" alone gives the plain bytes because no .br file exists.
    for (const Case& c : cases) {
        const WebReply r = web.get(c.path, c.acceptEncoding, "");
        const std::string what = std::string(c.path) + " with " + c.acceptEncoding;
        EXPECT_EQ(r.status, 200) << what;
        EXPECT_EQ(body(r), c.bytes) << what;
        EXPECT_EQ(header(r, "Content-Encoding"), c.coding) << what;
        // The type is the file's, whichever form carries it.
        EXPECT_EQ(header(r, "Content-Type"), slots_server::webContentType(c.path)) << what;
    }
    // Vary is expected even on this plain reply, since a shared cache must know that another
    // Accept-Encoding could get other bytes. index.html has a single form, so it carries none.
    EXPECT_EQ(header(web.get("/slots.js", "", ""), "Vary"), "Accept-Encoding");
    EXPECT_EQ(header(web.get("/index.html", "", ""), "Vary"), "<none>");
}

TEST_F(WebFolder, EachFormHasItsOwnETagAndAMatchIsAnsweredNotModified) {
    const WebFiles web = WebFiles::load(root);
    const std::string plain = header(web.get("/slots.0123abcd.wasm", "", ""), "ETag");
    const std::string br = header(web.get("/slots.0123abcd.wasm", "br", ""), "ETag");
    EXPECT_NE(plain, br);
    EXPECT_EQ(plain, header(WebFiles::load(root).get("/slots.0123abcd.wasm", "", ""), "ETag"))
        << "the tag comes from the content, the same in every run";
    // The tag matches bare, with the weak "W/" prefix, or as one entry of a list, and "*" matches
    // whatever the file holds.
    for (const std::string& match : {plain, "W/" + plain, "\"other\", " + plain, std::string("*")}) {
        const WebReply r = web.get("/slots.0123abcd.wasm", "", match);
        EXPECT_EQ(r.status, 304) << match;
        EXPECT_EQ(r.body, nullptr) << match;
        EXPECT_EQ(header(r, "ETag"), plain) << match;
    }
    // The form is picked from Accept-Encoding first and its tag compared after, so the same br tag
    // gives 200 here and 304 once br is accepted.
    EXPECT_EQ(web.get("/slots.0123abcd.wasm", "", br).status, 200) << "the br form's tag is not the plain one's";
    EXPECT_EQ(web.get("/slots.0123abcd.wasm", "br", br).status, 304);
    // web was loaded before this rewrite and still answers from memory with the old tag, while a
    // fresh load reads the new bytes. Reading the disk on each request would make the two tags
    // equal.
    write(root / "slots.js", "js, rebuilt");
    EXPECT_NE(header(WebFiles::load(root).get("/slots.js", "", ""), "ETag"), header(web.get("/slots.js", "", ""), "ETag"));
}

TEST_F(WebFolder, AFolderThatCannotBeServedStopsTheStart) {
    EXPECT_THROW(WebFiles::load(dir.file("no-such-folder")), std::runtime_error);
    // A path that exists but is a regular file is refused just as a missing one is.
    EXPECT_THROW(WebFiles::load(root / "index.html"), std::runtime_error);
}

TEST_F(WebFolder, TheServerAnswersItsOwnPathsAndServesTheGameBesideThem) {
    auto options = server_test::RunningServer::unlimited();
    options.webRoot = root.string();
    server_test::RunningServer server(dir.file("players.db"), {}, options);
    httplib::Client c = server.client();
    c.set_decompress(false);  // the bytes as sent: the precompressed form itself

    auto page = c.Get("/", {{"Accept-Encoding", "gzip, br"}});
    // The result is empty when the request itself failed, so it is asserted before being
    // dereferenced.
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "<!doctype html>page");
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");

    auto wasm = c.Get("/slots.0123abcd.wasm", {{"Accept-Encoding", "gzip, br"}});
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->body, "br form");
    EXPECT_EQ(wasm->get_header_value("Content-Encoding"), "br");
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
    // Accept-Encoding must be br again, because the tag sent back belongs to the br form.
    auto again = c.Get("/slots.0123abcd.wasm", {{"If-None-Match", wasm->get_header_value("ETag")}, {"Accept-Encoding", "br"}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());

    auto head = c.Head("/slots.js");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    // The length of the plain "js"; the gz form, "js gz", would give 5.
    EXPECT_EQ(head->get_header_value("Content-Length"), "2");

    // The game's own paths are the game's, not files.
    auto board = c.Get("/get/slots/leaderboard/alltime/");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->status, 200);
    EXPECT_NE(board->body.find("leaderboardData"), std::string::npos);
    // The status is left open here; what counts is that the body is not the file lookup's "not
    // found".
    for (const char* path : {"/o/ping", "/admin/analytics"}) {
        auto own = c.Get(path);
        ASSERT_TRUE(own) << path;
        EXPECT_NE(own->body, "not found") << path << " is the server's, not a file";
    }
    auto missing = c.Get("/get/slots/nothing/here");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // The path names a file that GET would serve, so a 200 could not be put down to a missing
    // page.
    auto post = c.Post("/index.html", "x", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_NE(post->status, 200) << "only GET and HEAD reach the files";
}

TEST(WebServer, WithNoWebFolderNoFileIsServed) {
    server_test::TempDir dir;
    // The page lies in the same folder as the database, so the 404 shows that folder is not served
    // by default.
    write(fs::path(dir.file("index.html")), "page");
    server_test::RunningServer server(dir.file("players.db"));
    auto r = server.client().Get("/index.html");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
}

}  // namespace
