// The texture entry point: a resource, decoded, becomes a texture object.

#include "render/texture_loader.h"

#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

#include "platform/app_exception.h"

namespace tool {
namespace {

// A picture decoded ahead with its chain; nothing decoded when it would not decode (LoadTexture
// then fails as it always did, with its own message).
struct Prepared {
    bool decoded = false;
    CTextureImage image;
    MipmapChain chain;
};

// The pictures asked for ahead and not yet loaded, by LoadTexture's arguments, prepared one after
// the other on one thread, which ends when none is left. The state is never destroyed: a program
// may end while that thread still works.
using PictureKey = std::tuple<int, std::string, int>;
struct Ahead {
    std::mutex lock;
    std::map<PictureKey, std::future<Prepared>> results;
    std::deque<std::pair<PictureKey, std::promise<Prepared>>> queue;
    bool working = false;
};

Ahead& TheAhead() {
    static Ahead* const ahead = new Ahead;
    return *ahead;
}

PictureKey KeyOf(int id, const char* type, int isBitmap) {
    return {id, isBitmap == 0 && type != nullptr ? type : "", isBitmap != 0 ? 1 : 0};
}

// The picture's pixels: 0 when the resource is missing, -1 when it does not decode.
int Decode(int id, const char* type, int isBitmap, CTextureImage& image) {
    if (isBitmap != 0) return LoadBitmapImage(id, image) != 0 ? 1 : 0;
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    if (LoadResourceBytes(id, type, bytes, size) == 0) return 0;
    return ParseTga(bytes.get(), size, image) != 0 ? 1 : -1;
}

void PrepareQueued() {
    Ahead& ahead = TheAhead();
    for (;;) {
        std::unique_lock<std::mutex> hold(ahead.lock);
        if (ahead.queue.empty()) {
            ahead.working = false;
            return;
        }
        auto next = std::move(ahead.queue.front());
        ahead.queue.pop_front();
        hold.unlock();
        const auto& [id, type, isBitmap] = next.first;
        Prepared prepared;
        prepared.decoded = Decode(id, type.c_str(), isBitmap, prepared.image) == 1;
        if (prepared.decoded) {
            prepared.chain = BuildTextureChain(prepared.image);
            // A picture scaled to its chain's level 0 is not uploaded itself: not kept either.
            if (!prepared.chain.sourceIsLevelZero) {
                prepared.image.pixels.reset();
                prepared.image.pixelBytes = 0;
            }
        }
        next.second.set_value(std::move(prepared));
    }
}

}  // namespace

void PrepareTexture(int id, const char* type, int isBitmap) {
    Ahead& ahead = TheAhead();
    const std::lock_guard<std::mutex> hold(ahead.lock);
    const PictureKey key = KeyOf(id, type, isBitmap);
    if (ahead.results.count(key) != 0) return;
    std::promise<Prepared> result;
    auto future = result.get_future();
    if (!ahead.working) {
        try {
            std::thread(PrepareQueued).detach();
        } catch (const std::system_error&) {
            return;  // decoded when loaded
        }
        ahead.working = true;
    }
    ahead.queue.emplace_back(key, std::move(result));
    ahead.results.emplace(key, std::move(future));
}

unsigned int LoadTexture(int id, const char* type, int isBitmap, int clamp) {
    std::future<Prepared> ahead;
    {
        Ahead& state = TheAhead();
        const std::lock_guard<std::mutex> hold(state.lock);
        const auto found = state.results.find(KeyOf(id, type, isBitmap));
        if (found != state.results.end()) {
            ahead = std::move(found->second);
            state.results.erase(found);
        }
    }
    if (ahead.valid()) {
        const Prepared prepared = ahead.get();
        if (prepared.decoded) return CreateTexture(prepared.image, prepared.chain, clamp);
    }
    // Both the raw bytes and the decoded pixels are owned here and released on every exit.
    CTextureImage image;
    if (isBitmap == 0) {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
        if (LoadResourceBytes(id, type, bytes, size) == 0)
            throw new CAppException(ERR_LOAD_IMAGE_RESOURCE, "tool::LoadTexture", 251);
        if (ParseTga(bytes.get(), size, image) == 0) throw new CAppException(ERR_BIT_DEPTH, "tool::LoadTexture", 254);
    } else if (LoadBitmapImage(id, image) == 0) {
        throw new CAppException(ERR_LOAD_IMAGE_RESOURCE, "tool::LoadTexture", 257);
    }
    return CreateTexture(image, clamp);
}

}  // namespace tool
