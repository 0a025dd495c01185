/*
 * Keeps a CPU-side copy of the GL state and model-view matrix so that redundant calls and
 * read-backs can be skipped. Setters compare with the shared record g_record, call GL on a
 * difference or an unknown entry, then store the value; getters query GL once for an unknown entry
 * and answer from the record afterwards. RenderState::Set builds on those setters and uses the
 * change counter to skip a whole pass. The matrix half differs: its steps go to GL every time and
 * repeat the arithmetic on a parallel stack. Both records are plain globals without locking, and
 * they hold only while state changes come through here or are reported with the Left and Forget
 * calls.
 */
#include "render/render_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace tool {

namespace {

// One entry of the record: its value, and whether it is known to stand in GL.
template <typename T>
struct Entry {
    bool known = false;
    T value{};
};

// How many times the record has changed: a pass set again with nothing changed since it was
// last set needs no look at its entries.
unsigned long g_changes = 0;

// Sets the entry to `value` with `call`, unless it is known to stand already.
template <typename T, typename Call>
void Change(Entry<T>& entry, const T& value, Call call) {
    // An unknown entry falls through even if its stored value happens to match, because that value
    // is then just a default or a leftover.
    if (entry.known && entry.value == value) return;
    call();
    entry.known = true;
    entry.value = value;
    // Counted only after a real call, so setting a value that already stands leaves the shortcut
    // in RenderState::Set usable.
    ++g_changes;
}

struct AlphaFunctionValue {
    GLenum function = GL_ALWAYS;
    float reference = 0;
    bool operator==(const AlphaFunctionValue&) const = default;
};
struct BlendFunctionValue {
    GLenum source = GL_ONE;
    GLenum target = GL_ZERO;
    bool operator==(const BlendFunctionValue&) const = default;
};
// Has no operator==, so Change cannot take it; normals and colours are compared through Same
// instead.
struct Triple {
    float v[3] = {0, 0, 1};
};
struct Quadruple {
    float v[4] = {1, 1, 1, 1};
};

// Must cover every index SwitchIndex returns, 0 to 5; a new recorded switch needs both changed
// together.
constexpr int kSwitchCount = 6;
constexpr int kMostLightingPushes = 16;  // the least attribute stack depth GL promises

struct Record {
    Entry<bool> switches[kSwitchCount];
    Entry<AlphaFunctionValue> alpha;
    Entry<BlendFunctionValue> blend;
    Entry<GLuint> texture;
    Entry<GLint> textureMode;
    Entry<Quadruple> colour;
    Entry<Triple> normal;
    // Each texture's minifying filter, where known.
    std::vector<std::pair<GLuint, GLint>> minFilters;
    Entry<bool> pushedLighting[kMostLightingPushes];
    int lightingPushes = 0;
};
Record g_record;

// The recorded switches' places in the record; -1 for any other.
int SwitchIndex(GLenum capability) {
    switch (capability) {
        case GL_TEXTURE_2D: return 0;
        case GL_LIGHTING: return 1;
        case GL_ALPHA_TEST: return 2;
        case GL_BLEND: return 3;
        case GL_CULL_FACE: return 4;
        case GL_SCISSOR_TEST: return 5;
        default: return -1;
    }
}

// Exact comparison, with no tolerance: a value off by one rounding step is sent again, and a NaN
// never matches, so it is sent each time.
bool Same(const float* a, const float* b, int n) {
    for (int k = 0; k < n; ++k)
        if (a[k] != b[k]) return false;
    return true;
}

// Counts a change even when the colour is the same as before, which costs RenderState::Set at most
// one more look at its entries.
void RecordColour(float r, float g, float b, float a) {
    g_record.colour.known = true;
    g_record.colour.value = {{r, g, b, a}};
    ++g_changes;
}

float ByteColour(unsigned char c) { return static_cast<float>(c) / 255.0f; }

// The pointer leads into the vector, so it is good only until an entry is added or erased.
std::pair<GLuint, GLint>* FilterOf(GLuint texture) {
    for (auto& entry : g_record.minFilters)
        if (entry.first == texture) return &entry;
    return nullptr;
}

}  // namespace

void RenderState::Set(const PassState& pass) {
    static const PassState* s_last = nullptr;
    static unsigned long s_changesThen = 0;
    // Compares the address of the pass, not its contents, so a PassState must outlive its use here
    // and not be altered in place between calls.
    if (s_last == &pass && s_changesThen == g_changes) return;
    Enable(GL_LIGHTING, pass.lighting);
    Enable(GL_CULL_FACE, pass.cullFace);
    AlphaFunction(GL_GREATER, pass.alphaReference);
    Enable(GL_ALPHA_TEST);
    Colour(pass.colour[0], pass.colour[1], pass.colour[2], pass.colour[3]);
    // The function of a pass without blending stays as the last blended one left it.
    if (pass.blending) BlendFunction(pass.blendSource, pass.blendTarget);
    Enable(GL_BLEND, pass.blending);
    s_last = &pass;
    // Taken after the setters above, since they raise the counter themselves; an earlier reading
    // would make the next identical call miss the shortcut.
    s_changesThen = g_changes;
}

void RenderState::Forget() {
    // The saved switches are cleared with the rest, but the count has to survive so that each
    // later PopLighting still pairs with its push.
    const int pushes = g_record.lightingPushes;
    g_record = Record{};
    ++g_changes;
    // An attribute stack's depth is GL's: what is pushed still comes off, as unknown.
    g_record.lightingPushes = pushes;
}

void RenderState::Enable(GLenum capability, bool on) {
    const int k = SwitchIndex(capability);
    if (k >= 0) {
        Entry<bool>& entry = g_record.switches[k];
        // The same test as in Change, written out because an unrecorded capability must skip it
        // and still reach the GL call below.
        if (entry.known && entry.value == on) return;
        entry.known = true;
        entry.value = on;
        ++g_changes;
    }
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

bool RenderState::Enabled(GLenum capability) {
    const int k = SwitchIndex(capability);
    if (k < 0) return glIsEnabled(capability) != GL_FALSE;
    Entry<bool>& entry = g_record.switches[k];
    if (!entry.known) {
        entry.value = glIsEnabled(capability) != GL_FALSE;
        // Learning a value leaves GL as it was, so the change counter stays put.
        entry.known = true;
    }
    return entry.value;
}

void RenderState::AlphaFunction(GLenum function, float reference) {
    Change(g_record.alpha, {function, reference}, [&] { glAlphaFunc(function, reference); });
}

void RenderState::AlphaFunctionIn(GLenum& function, float& reference) {
    Entry<AlphaFunctionValue>& entry = g_record.alpha;
    if (!entry.known) {
        GLint f = 0;
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &f);
        glGetFloatv(GL_ALPHA_TEST_REF, &entry.value.reference);
        entry.value.function = static_cast<GLenum>(f);
        entry.known = true;
    }
    function = entry.value.function;
    reference = entry.value.reference;
}

void RenderState::BlendFunction(GLenum source, GLenum target) {
    Change(g_record.blend, {source, target}, [&] { glBlendFunc(source, target); });
}

void RenderState::BindTexture(GLuint name) {
    Change(g_record.texture, name, [&] { glBindTexture(GL_TEXTURE_2D, name); });
}

void RenderState::TextureMode(GLint mode) {
    Change(g_record.textureMode, mode, [&] { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode); });
}

void RenderState::Colour(float r, float g, float b, float a) {
    const float colour[4] = {r, g, b, a};
    if (g_record.colour.known && Same(g_record.colour.value.v, colour, 4)) return;
    glColor4f(r, g, b, a);
    RecordColour(r, g, b, a);
}

void RenderState::ColourBytes(unsigned char r, unsigned char g, unsigned char b) {
    const float colour[4] = {ByteColour(r), ByteColour(g), ByteColour(b), 1};
    // Compared as floats with alpha 1, because glColor3ub sets alpha to 1: after Colour(1, 1, 1,
    // 1), the bytes 255, 255, 255 need no call.
    if (g_record.colour.known && Same(g_record.colour.value.v, colour, 4)) return;
    SendColour(r, g, b);
}

void RenderState::SendColour(unsigned char r, unsigned char g, unsigned char b) {
    glColor3ub(r, g, b);
    RecordColour(ByteColour(r), ByteColour(g), ByteColour(b), 1);
}

void RenderState::ColourIn(float colour[4]) {
    Entry<Quadruple>& entry = g_record.colour;
    if (!entry.known) {
        glGetFloatv(GL_CURRENT_COLOR, entry.value.v);
        entry.known = true;
    }
    std::copy(entry.value.v, entry.value.v + 4, colour);
}

void RenderState::Normal(const float normal[3]) {
    if (g_record.normal.known && Same(g_record.normal.value.v, normal, 3)) return;
    SendNormal(normal);
}

void RenderState::SendNormal(const float normal[3]) {
    glNormal3fv(normal);
    NormalLeft(normal);
}

// Does not raise the change counter: PassState holds no normal, so RenderState::Set has nothing to
// look at again.
void RenderState::NormalLeft(const float normal[3]) {
    g_record.normal.known = true;
    std::copy(normal, normal + 3, g_record.normal.value.v);
}

void RenderState::MinFilter(GLint filter) {
    // The filter belongs to the texture bound now.
    GLuint texture = 0;
    if (g_record.texture.known) {
        texture = g_record.texture.value;
    } else {
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        texture = static_cast<GLuint>(bound);
        // Keeps the binding just read, so the next BindTexture of the same name needs no call
        // either.
        g_record.texture = {true, texture};
    }
    std::pair<GLuint, GLint>* entry = FilterOf(texture);
    if (entry == nullptr) {
        GLint current = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &current);
        g_record.minFilters.emplace_back(texture, current);
        // Fetched anew from the vector, since FilterOf returned null and the entry has only now
        // been added.
        entry = &g_record.minFilters.back();
    }
    if (entry->second == filter) return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    entry->second = filter;
}

// Works for a texture that is not bound, as the record is keyed by name; an existing entry is
// overwritten so that each name stays listed once.
void RenderState::MinFilterLeft(GLuint texture, GLint filter) {
    std::pair<GLuint, GLint>* entry = FilterOf(texture);
    if (entry == nullptr) {
        g_record.minFilters.emplace_back(texture, filter);
    } else {
        entry->second = filter;
    }
}

void RenderState::ForgetTexture(GLuint texture) {
    auto& filters = g_record.minFilters;
    filters.erase(std::remove_if(filters.begin(), filters.end(), [&](const auto& e) { return e.first == texture; }),
                  filters.end());
    // Deleting a bound texture makes GL fall back to texture 0, and the name may be handed out
    // again, so the recorded binding can no longer be relied on.
    if (g_record.texture.known && g_record.texture.value == texture) g_record.texture.known = false;
}

void RenderState::PushLighting() {
    glPushAttrib(GL_LIGHTING_BIT);
    // Deeper pushes are counted but not saved: the 17th has index 16, which lies past the array,
    // and its pop brings the switch back as unknown.
    if (g_record.lightingPushes < kMostLightingPushes)
        g_record.pushedLighting[g_record.lightingPushes] = g_record.switches[SwitchIndex(GL_LIGHTING)];
    ++g_record.lightingPushes;
}

void RenderState::PopLighting() {
    glPopAttrib();
    if (g_record.lightingPushes == 0) return;
    --g_record.lightingPushes;
    // The restored switch may differ from what the last pass set, so RenderState::Set must look at
    // its entries again.
    ++g_changes;
    Entry<bool>& lighting = g_record.switches[SwitchIndex(GL_LIGHTING)];
    lighting = g_record.lightingPushes < kMostLightingPushes ? g_record.pushedLighting[g_record.lightingPushes]
                                                             : Entry<bool>{};
}

namespace {

constexpr int kMatrixDepth = 32;  // GL's least model-view stack depth

struct MatrixRecord {
    Entry<std::array<float, 16>> stack[kMatrixDepth];
    int depth = 0;
};
MatrixRecord g_matrices;

// The clamp keeps the index inside the array however deep the pushes go; levels beyond the last
// slot share it, which is why readers also check the depth.
Entry<std::array<float, 16>>& Top() { return g_matrices.stack[std::clamp(g_matrices.depth, 0, kMatrixDepth - 1)]; }

// top = top x m, term by term in the order GL sums them.
void MultiplyTop(const float m[16]) {
    Entry<std::array<float, 16>>& top = Top();
    if (!top.known) return;
    // A copy, because the product is written over the matrix it is computed from.
    const std::array<float, 16> a = top.value;
    float* p = top.value.data();
    // A column of the product at a time, each element summed left to right as GL sums it.
    for (int j = 0; j < 4; ++j) {
        // Column-major: m[4 * j] to m[4 * j + 3] are column j of the right-hand factor, which
        // weight the four columns of the old top.
        const float b0 = m[4 * j], b1 = m[4 * j + 1], b2 = m[4 * j + 2], b3 = m[4 * j + 3];
        for (int i = 0; i < 4; ++i) p[4 * j + i] = a[i] * b0 + a[4 + i] * b1 + a[8 + i] * b2 + a[12 + i] * b3;
    }
}

}  // namespace

void ModelView::LoadIdentity() {
    glLoadIdentity();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Left(identity);
}

void ModelView::Left(const float matrix[16]) {
    // Only the top is known: what lies below was pushed before it.
    for (auto& level : g_matrices.stack) level.known = false;
    Entry<std::array<float, 16>>& top = Top();
    top.known = true;
    std::copy(matrix, matrix + 16, top.value.begin());
}

void ModelView::Forget() {
    for (auto& level : g_matrices.stack) level.known = false;
}

void ModelView::Push() {
    glPushMatrix();
    // Copied by value before the depth changes, as Top() then names another slot, or the same one
    // once the clamp applies.
    const Entry<std::array<float, 16>> below = Top();
    ++g_matrices.depth;
    // Going from depth 31 to 32 reuses the last slot, so it is marked unknown, and level 31 stays
    // unknown after the matching Pop.
    Top() = g_matrices.depth < kMatrixDepth ? below : Entry<std::array<float, 16>>{};
}

void ModelView::Pop() {
    glPopMatrix();
    // The level below kept its own entry while the upper one changed, so lowering the index brings
    // its matrix back.
    if (g_matrices.depth > 0) --g_matrices.depth;
}

void ModelView::Translate(float x, float y, float z) {
    glTranslatef(x, y, z);
    Entry<std::array<float, 16>>& top = Top();
    if (!top.known) return;
    float* m = top.value.data();
    // A translation alters only the last column, so this is done in place: from identity, (2, 3,
    // 4) leaves m[12], m[13] and m[14] at 2, 3 and 4.
    for (int r = 0; r < 4; ++r) m[12 + r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
}

void ModelView::Rotate(float angle, float x, float y, float z) {
    glRotatef(angle, x, y, z);
    // GL turns by nothing at all for an angle of 0.
    if (angle == 0.0f || !Top().known) return;
    // The sine and cosine in single precision of the angle in radians, as GL takes them; the
    // turns about one axis alone are built directly, as GL builds them.
    const float s = std::sin(static_cast<float>(angle * M_PI / 180.0));
    const float c = std::cos(static_cast<float>(angle * M_PI / 180.0));
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Turns row and column into the column-major index: at(1, 0) is m[1], at(0, 1) is m[4].
    const auto at = [&m](int row, int column) -> float& { return m[4 * column + row]; };
    // With a single nonzero component only its sign matters, since GL normalizes the axis. For 90
    // degrees about +z, s is 1 and c nearly 0, so m[1] becomes 1 and m[4] becomes -1, turning x
    // towards y; a negative z swaps the signs.
    if (x == 0 && y == 0 && z != 0) {
        at(0, 0) = c;
        at(1, 1) = c;
        at(0, 1) = z < 0 ? s : -s;
        at(1, 0) = z < 0 ? -s : s;
    } else if (x == 0 && y != 0 && z == 0) {
        at(0, 0) = c;
        at(2, 2) = c;
        at(0, 2) = y < 0 ? -s : s;
        at(2, 0) = y < 0 ? s : -s;
    } else if (x != 0 && y == 0 && z == 0) {
        at(1, 1) = c;
        at(2, 2) = c;
        at(1, 2) = x < 0 ? s : -s;
        at(2, 1) = x < 0 ? -s : s;
    } else {
        // Any other axis: not needed by the scene, and not worth copying GL's arithmetic for.
        Top().known = false;
        return;
    }
    MultiplyTop(m);
}

void ModelView::Multiply(const float matrix[16]) {
    glMultMatrixf(matrix);
    MultiplyTop(matrix);
}

void ModelView::Current(float matrix[16]) {
    const Entry<std::array<float, 16>>& top = Top();
    // The depth check matters beyond the last slot, where several GL levels share one entry.
    if (top.known && g_matrices.depth < kMatrixDepth) {
        std::copy(top.value.begin(), top.value.end(), matrix);
        return;
    }
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
}

bool ModelView::Known() { return Top().known && g_matrices.depth < kMatrixDepth; }

}  // namespace tool
