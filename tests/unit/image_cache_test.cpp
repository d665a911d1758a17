/*
 * Checks when the cache decodes a picture again and when it returns the result it already has, be
 * that a picture or a failure. Each test works on a copy in its own temporary directory, so it is
 * free to change the file. Two results count as the same decode when their pixels() are equal.
 * That compares identity and not colours, since a file with the same bytes but a new time must
 * give a different value.
 */
#include "image_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "build_paths.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path SHIPPED_IMAGES = fs::path(CHECKOUT_PROGRAM_ROOT) / "images";

struct ImageCacheTest : testing::Test {
    void SetUp() override {
        fs::create_directories(dir / "images");
        fs::copy_file(SHIPPED_IMAGES / "red_ghost.png", dir / "images/x.png");
    }
    TempDir dir;
    ImageCache cache;
};

TEST_F(ImageCacheTest, AnUnchangedFileIsDecodedOnceWhicheverWayItIsNamed) {
    const Image first = cache.load(dir / "images/x.png");
    // Makes the temporary directory the current one, so that the relative name below leads to the
    // same file.
    dir.enter();
    const Image relative = cache.load("images/x.png");
    fs::create_directory_symlink(dir / "images", dir / "linked");
    const Image through_link = cache.load(dir / "linked/x.png");
    EXPECT_EQ(relative.pixels(), first.pixels());
    EXPECT_EQ(through_link.pixels(), first.pixels());
    // Three names, one entry: the cache has to see through the relative path and the symbolic
    // link.
    EXPECT_EQ(cache.size(), 1u);
}

struct ChangeCase {
    std::string name;
    std::function<void(const fs::path&)> change;
};

class ImageCacheChanges : public ImageCacheTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(ImageCacheChanges, AChangedFileIsDecodedAgain) {
    const fs::path file = dir / "images/x.png";
    // Held until the end of the test, so its pixels cannot be freed and their place reused by the
    // second decode.
    const Image before = cache.load(file);
    GetParam().change(file);
    const Image after = cache.load(file);
    EXPECT_NE(after.pixels(), before.pixels());
    EXPECT_EQ(cache.load(file).pixels(), after.pixels()) << "and then kept";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ImageCacheChanges,
    testing::Values(ChangeCase{"AnotherPicture",
                               [](const fs::path& file) {
                                   // The file already exists, and without this option the copy
                                   // would fail.
                                   fs::copy_file(SHIPPED_IMAGES / "nomnik-up.png", file,
                                                 fs::copy_options::overwrite_existing);
                               }},
                    ChangeCase{"SameBytesNewModificationTime",
                               [](const fs::path& file) {
                                   // The time is moved by a clear five seconds, so the change does
                                   // not depend on how finely the file system keeps times.
                                   fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
                               }}),
    [](const auto& info) { return info.param.name; });

// A broken file is decoded once: while its size and modification time stay, the same
// failure comes back without a decode, even if its bytes were mended behind the cache's back.
TEST_F(ImageCacheTest, AFailureIsKeptUntilTheFileChanges) {
    const fs::path file = dir / "images/x.png";
    const std::string good = dir.read("images/x.png");
    std::string damaged = good;
    // A PNG ends with a 12-byte IEND chunk, and the 4 bytes before it are the CRC of the chunk
    // ahead; size - 14 is the third of those. Flipping bits with XOR is sure to change the byte,
    // and the file keeps its size.
    damaged[damaged.size() - 14] ^= 0x55;  // the CRC of the last pixel data chunk
    dir.write("images/x.png", damaged);
    const auto damaged_time = fs::last_write_time(file);
    std::string first_error;
    try {
        cache.load(file);
        FAIL() << "the damaged picture loaded";
    } catch (const std::runtime_error& error) {
        first_error = error.what();
    }

    dir.write("images/x.png", good);
    // Writing the good bytes gave the file a new time; with the old one restored, size and time
    // both match the stored failure.
    fs::last_write_time(file, damaged_time);
    try {
        cache.load(file);
        FAIL() << "decoded again although size and time are those of the failure";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), first_error);
    }

    // Now the time differs, so the mended file is decoded and loads.
    fs::last_write_time(file, damaged_time + std::chrono::seconds(5));
    EXPECT_EQ(cache.load(file).width(), Image::load((SHIPPED_IMAGES / "red_ghost.png").string()).width());
    EXPECT_THROW(cache.load(dir / "images/missing.png"), std::runtime_error);
}

TEST_F(ImageCacheTest, StaysWithinItsCapacity) {
    // The bound is inclusive: this loads CAPACITY + 1 different files, one more than the cache may
    // hold.
    for (std::size_t i = 0; i <= ImageCache::CAPACITY; ++i) {
        const fs::path copy = dir / ("images/copy" + std::to_string(i) + ".png");
        fs::copy_file(dir / "images/x.png", copy);
        cache.load(copy);
    }
    EXPECT_LE(cache.size(), ImageCache::CAPACITY);
}

}  // namespace
