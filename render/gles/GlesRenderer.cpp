// GlesRenderer.cpp: GL resources, per-frame uploads and the passes.
#include "render/gles/GlesRenderer.h"

#include "engine/core/World.h"
#include "render/gles/Shaders.h"
#include "render/TextLayout.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstddef>

namespace render {

namespace {

// Outside the game's portrait viewport, and behind everything when no camera draws.
constexpr float kLetterbox[3] = {0.07f, 0.11f, 0.18f};
// Fills the game's viewport before the scene is drawn, and the whole framebuffer when the viewport
// leaves no bars around it.
constexpr float kBackground[3] = {0.24f, 0.64f, 0.8f};
// Outline widths are in pixels of a screen this high; other screens scale them.
constexpr float kOutlineScreenHeight = 960.0f;
// 96 cells a side make 97 x 97 = 9409 vertices and 96 x 96 x 6 = 55296 indices for the one grid
// that each water sheet is drawn from.
constexpr int kWaterGrid = 96;  // cells along each side of the water sheet

// Attribute locations, as the shaders declare them.
constexpr GLuint kMeshPosition = 0, kMeshNormal = 1, kMeshModel = 2, kMeshColor = 6, kMeshParams = 7;
constexpr GLuint kParticleCorner = 0, kParticleOrigin = 1, kParticleColor = 2, kParticleStyle = 3;
constexpr GLuint kQuadPosition = 0, kQuadUv = 1, kQuadColor = 2, kQuadShape = 3;

// With a buffer bound, GL reads the pointer argument of its attribute and draw calls as a byte
// offset into that buffer, so the number is passed dressed up as a pointer.
const void* byteOffset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Turns the interface's compare number into the GL constant. Zero, 8 and anything out of range
// fall to GL_ALWAYS, so an unknown number lets the element draw rather than hiding it.
GLenum stencilCompare(std::int32_t compare) {
    switch (compare) {
        case 1: return GL_NEVER;
        case 2: return GL_LESS;
        case 3: return GL_EQUAL;
        case 4: return GL_LEQUAL;
        case 5: return GL_GREATER;
        case 6: return GL_NOTEQUAL;
        case 7: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

// Turns the interface's stencil operation number into the GL constant. Zero and unknown numbers
// keep the stored value. 3 and 4 stop at the ends of the range, while 6 and 7 wrap round.
GLenum stencilOp(std::int32_t op) {
    switch (op) {
        case 1: return GL_ZERO;
        case 2: return GL_REPLACE;
        case 3: return GL_INCR;
        case 4: return GL_DECR;
        case 5: return GL_INVERT;
        case 6: return GL_INCR_WRAP;
        case 7: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

// Shared by the mesh and water passes, so both are lit from the same side. The vector is about
// 1.151 long before it is normalized, which gives roughly (-0.304, 0.869, -0.391).
engine::Vec3 lightDirection() { return glm::normalize(engine::Vec3(-0.35f, 1.0f, -0.45f)); }

// The stencil bit the scene keeps for itself while it draws: set where an
// opaque mesh shows, cleared where the water covers it. The interface's masks
// keep to the bits below it.
constexpr GLuint kSceneStencilBit = 0x80;
// The complement of kSceneStencilBit within eight bits: the two must not overlap, or a mask in the
// interface would meet marks left by the scene. A write mask of 0xFF, for example, is cut to 0x7F.
constexpr GLuint kInterfaceStencilBits = 0x7F;

}  // namespace

// No GL call is made here, so the object can exist before there is a context; the GL objects wait
// for init(). The collector works with the same mesh library that uploadNewMeshes() reads, which
// is why a mesh id in the frame lists can index gpuMeshes_.
GlesRenderer::GlesRenderer() : collector_(meshes_) {}

// Needs the context current when ready_ is set. After contextLost() the flag is down and no name
// is deleted here, since the names went with the old context.
GlesRenderer::~GlesRenderer() {
    if (!ready_) return;
    for (const GpuMesh& m : gpuMeshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    // glDelete calls skip names that are zero, so none of these has to be tested first.
    const GLuint buffers[] = {waterVertices_, waterIndices_, particleCorners_, particleIndices_, quadIndices_};
    glDeleteBuffers(static_cast<GLsizei>(std::size(buffers)), buffers);
    const GLuint arrays[] = {waterVao_, particleVao_, quadVao_};
    glDeleteVertexArrays(static_cast<GLsizei>(std::size(arrays)), arrays);
    glDeleteTextures(1, &atlasTexture_);
}

// May be called ahead of init() to give the driver a head start. The flag turns a second call into
// a no-op, so init() can call it unconditionally without throwing away compiles already under way.
// All the programs are started before any is finished, which lets the driver overlap the work.
void GlesRenderer::startCompiling() {
    if (compiling_) return;
    meshProgram_.start(shaders::kMeshVertex, shaders::kMeshFragment);
    waterProgram_.start(shaders::kWaterVertex, shaders::kWaterFragment);
    particleProgram_.start(shaders::kParticleVertex, shaders::kParticleFragment);
    quadProgram_.start(shaders::kQuadVertex, shaders::kQuadFragment);
    solidQuadProgram_.start(shaders::kQuadVertex, shaders::kSolidQuadFragment);
    compiling_ = true;
}

bool GlesRenderer::init(std::string& error) {
    startCompiling();
    // Cleared before the results are known, so that another init(), after a failure or a lost
    // context, starts the compiles afresh instead of waiting on ones that were already collected.
    compiling_ = false;
    // The chain stops at the first program that fails, so the error names that one and is not
    // overwritten by a later failure.
    if (!meshProgram_.finish("mesh", error) || !waterProgram_.finish("water", error) ||
        !particleProgram_.finish("particle", error) || !quadProgram_.finish("interface", error) ||
        !solidQuadProgram_.finish("solid interface", error)) {
        return false;
    }
    const GLuint mp = meshProgram_.id();
    // The structs are filled by position, so the order here has to follow the order of their
    // fields. Locations belong to one linked program and are looked up again on each init(). A
    // name the shader does not use gives -1, which glUniform calls ignore.
    meshU_ = {glGetUniformLocation(mp, "uViewProj"),
              glGetUniformLocation(mp, "uViewport"),
              glGetUniformLocation(mp, "uPixelScale"),
              glGetUniformLocation(mp, "uOutline"),
              glGetUniformLocation(mp, "uLightDir"),
              glGetUniformLocation(mp, "uCameraPos"),
              -1};
    const GLuint wp = waterProgram_.id();
    waterU_ = {glGetUniformLocation(wp, "uViewProj"),  glGetUniformLocation(wp, "uModel"),
               glGetUniformLocation(wp, "uTime"),      glGetUniformLocation(wp, "uWaveHeight"),
               glGetUniformLocation(wp, "uColor"),     glGetUniformLocation(wp, "uLightDir"),
               glGetUniformLocation(wp, "uCameraPos"), -1};
    const GLuint pp = particleProgram_.id();
    particleU_ = {glGetUniformLocation(pp, "uViewProj"), glGetUniformLocation(pp, "uCameraRight"),
                  glGetUniformLocation(pp, "uCameraUp")};
    const GLuint qp = quadProgram_.id();
    quadU_ = {glGetUniformLocation(qp, "uMatrix"), glGetUniformLocation(qp, "uAtlas")};
    // The solid program shares the quad vertex shader but is linked separately, so its uMatrix may
    // have another location than quadU_.matrix and is kept apart.
    solidQuadMatrix_ = glGetUniformLocation(solidQuadProgram_.id(), "uMatrix");

    instanceStream_.create();
    particleStream_.create();
    quadStream_.create();

    // The water sheet: a grid over -0.5..0.5 in x and z, fine enough for the swells to bend it.
    {
        std::vector<float> positions;
        std::vector<std::uint32_t> indices;
        positions.reserve((kWaterGrid + 1) * (kWaterGrid + 1) * 3);
        for (int j = 0; j <= kWaterGrid; ++j) {
            for (int i = 0; i <= kWaterGrid; ++i) {
                // Column 0 lands at -0.5, column 48 at 0 and column 96 at 0.5. Vertices are stored
                // row by row, so the one at column i of row j has index j * 97 + i, which the
                // index loop below relies on.
                positions.push_back(static_cast<float>(i) / kWaterGrid - 0.5f);
                positions.push_back(0.0f);
                positions.push_back(static_cast<float>(j) / kWaterGrid - 0.5f);
            }
        }
        for (int j = 0; j < kWaterGrid; ++j) {
            for (int i = 0; i < kWaterGrid; ++i) {
                // a is the cell's first corner, b the next along x, d the one a row further and c
                // the corner opposite a. The first cell gives a = 0, b = 1, c = 98, d = 97, hence
                // the triangles 0, 1, 98 and 0, 98, 97.
                const auto a = static_cast<std::uint32_t>(j * (kWaterGrid + 1) + i);
                const std::uint32_t b = a + 1, c = a + kWaterGrid + 2, d = a + kWaterGrid + 1;
                indices.insert(indices.end(), {a, b, c, a, c, d});
            }
        }
        glGenVertexArrays(1, &waterVao_);
        // The VAO is bound before the buffers because it records the element buffer binding and
        // the attribute pointers made while it is bound; drawWater() then needs only the VAO.
        glBindVertexArray(waterVao_);
        glGenBuffers(1, &waterVertices_);
        glBindBuffer(GL_ARRAY_BUFFER, waterVertices_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(float)), positions.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), byteOffset(0));
        glGenBuffers(1, &waterIndices_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, waterIndices_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        waterIndexCount_ = static_cast<GLsizei>(indices.size());
    }

    // Particles: one quad, instanced.
    {
        const float corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
        // Sixteen-bit indices, unlike the 32-bit ones of the other shapes; drawParticles() has to
        // pass GL_UNSIGNED_SHORT to match.
        const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        glGenVertexArrays(1, &particleVao_);
        glBindVertexArray(particleVao_);
        glGenBuffers(1, &particleCorners_);
        glBindBuffer(GL_ARRAY_BUFFER, particleCorners_);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(kParticleCorner);
        glVertexAttribPointer(kParticleCorner, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), byteOffset(0));
        glGenBuffers(1, &particleIndices_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIndices_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
        // A divisor of 1 moves these on once per instance rather than once per corner. Their
        // pointers are left to drawParticles(), because the stream's buffer and the first instance
        // change from draw to draw.
        for (GLuint a : {kParticleOrigin, kParticleColor, kParticleStyle}) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }

    // Interface and text quads: four vertices each, indices made as needed.
    {
        glGenVertexArrays(1, &quadVao_);
        glBindVertexArray(quadVao_);
        glGenBuffers(1, &quadIndices_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
        // Has to follow the creation of quadVao_ and quadIndices_, which it binds. The first size
        // is 256 quads, or 1536 indices.
        ensureQuadIndices(256);
    }
    // Unbound so that a later element buffer binding does not replace the one recorded in the quad
    // VAO.
    glBindVertexArray(0);

    glGenTextures(1, &atlasTexture_);
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    // The atlas has one byte per texel with rows packed tightly. Under GL's default alignment of
    // 4, a row of 10 texels would be read as 12 bytes and each following row would slip sideways.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasWidth(), atlasHeight(), 0, GL_RED, GL_UNSIGNED_BYTE, atlasPixels());
    // Only level 0 is uploaded, and the default minifying filter expects mipmaps, without which
    // the texture would count as incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Raised before the error check, so the destructor still deletes the objects made above when
    // init() reports a GL error.
    ready_ = true;
    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        error = "setting up the renderer raised GL error " + std::to_string(status);
        return false;
    }
    return true;
}

// Makes no GL call of its own: the objects died with the context, so their names are only dropped.
// Lowering ready_ makes render() stop after collecting, keeps the destructor from deleting stale
// names and lets restore() run init() again.
void GlesRenderer::contextLost() {
    ready_ = false;
    compiling_ = false;
    for (GlProgram* program : {&meshProgram_, &waterProgram_, &particleProgram_, &quadProgram_, &solidQuadProgram_}) {
        program->forget();
    }
    for (StreamBuffer* stream : {&instanceStream_, &particleStream_, &quadStream_}) stream->forget();
    // Every mesh shape is uploaded again from the library on the next frame.
    gpuMeshes_.clear();
    waterVao_ = waterVertices_ = waterIndices_ = 0;
    particleVao_ = particleCorners_ = particleIndices_ = 0;
    quadVao_ = quadIndices_ = 0;
    // Without this reset, ensureQuadIndices(256) in the next init() would believe the new index
    // buffer was already filled and return early.
    quadIndexCapacity_ = 0;
    atlasTexture_ = 0;
}

// Rebuilds by way of init(), which can start from nothing because contextLost() has zeroed the
// names and counts. Mesh shapes are not uploaded here but in the next render().
bool GlesRenderer::restore(std::string& error) {
    // Without a loss every object is still there.
    if (ready_) return true;
    return init(error);
}

// Grows the shared index buffer by doubling and never shrinks it, so a rising quad count causes
// few uploads. With room for 256 quads, a request for 300 makes room for 512. The pattern depends
// only on a quad's position, so a filled buffer serves any frame that fits in it.
void GlesRenderer::ensureQuadIndices(int quads) {
    if (quads <= quadIndexCapacity_) return;
    int capacity = std::max(quadIndexCapacity_, 256);
    while (capacity < quads) capacity *= 2;
    std::vector<std::uint32_t> indices;
    indices.reserve(static_cast<std::size_t>(capacity) * 6);
    for (std::uint32_t q = 0; q < static_cast<std::uint32_t>(capacity); ++q) {
        // Each quad owns four vertices in a row: quad 1 starts at vertex 4 and gives 4, 5, 6 and
        // 4, 6, 7.
        const std::uint32_t v = q * 4;
        indices.insert(indices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
    }
    // The element buffer binding is part of the bound VAO, so the quad VAO goes first; otherwise
    // the buffer would be attached to whichever VAO happened to be bound.
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    quadIndexCapacity_ = capacity;
}

void GlesRenderer::pointQuadAttributes() {
    // The quad vertices move between the stream's buffers; the VAO follows.
    glBindVertexArray(quadVao_);
    // glVertexAttribPointer captures the buffer bound at the time of the call, so this must run
    // after the frame's upload() has settled which buffer is current.
    glBindBuffer(GL_ARRAY_BUFFER, quadStream_.current());
    const auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
    glEnableVertexAttribArray(kQuadPosition);
    glVertexAttribPointer(kQuadPosition, 3, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(kQuadUv);
    glVertexAttribPointer(kQuadUv, 2, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(kQuadColor);
    // Colour bytes are normalized on the way in: 255 reaches the shader as 1.0 and 128 as about
    // 0.502.
    glVertexAttribPointer(kQuadColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, byteOffset(offsetof(QuadVertex, color)));
    glEnableVertexAttribArray(kQuadShape);
    glVertexAttribPointer(kQuadShape, 4, GL_FLOAT, GL_FALSE, stride, byteOffset(offsetof(QuadVertex, shape)));
}

// The size of gpuMeshes_ is the next library id to upload, so entry n always belongs to library
// mesh n and drawMeshBatches() can index by id. A shape is uploaded once; changes made to it in
// the library afterwards are not picked up until the list is cleared.
void GlesRenderer::uploadNewMeshes() {
    while (static_cast<int>(gpuMeshes_.size()) < meshes_.count()) {
        const engine::Mesh& mesh = meshes_.mesh(static_cast<int>(gpuMeshes_.size()));
        std::vector<float> interleaved;
        interleaved.reserve(mesh.positions().size() * 6);
        for (std::size_t i = 0; i < mesh.positions().size(); ++i) {
            const engine::Vec3& p = mesh.positions()[i];
            // A mesh with fewer normals than positions gets straight up for the missing ones,
            // instead of a read past the end.
            const engine::Vec3 n = i < mesh.normals().size() ? mesh.normals()[i] : engine::Vec3(0.0f, 1.0f, 0.0f);
            interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
        GpuMesh gpu;
        glGenVertexArrays(1, &gpu.vao);
        glBindVertexArray(gpu.vao);
        glGenBuffers(1, &gpu.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(kMeshPosition);
        glVertexAttribPointer(kMeshPosition, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), byteOffset(0));
        glEnableVertexAttribArray(kMeshNormal);
        // Each vertex is six floats, 24 bytes, with the normal starting at byte 12.
        glVertexAttribPointer(kMeshNormal, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), byteOffset(3 * sizeof(float)));
        glGenBuffers(1, &gpu.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(std::uint32_t)),
                     mesh.indices().data(), GL_STATIC_DRAW);
        gpu.indexCount = static_cast<GLsizei>(mesh.indices().size());
        // Covers locations 2 to 7: the model matrix takes 2 to 5, one per column, then colour at 6
        // and params at 7. Only the stepping is fixed here; drawMeshBatches() sets the pointers
        // for each batch.
        for (GLuint a = kMeshModel; a <= kMeshParams; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        gpuMeshes_.push_back(gpu);
    }
    glBindVertexArray(0);
}

// Flattens the per-mesh instance lists into one array for a single upload, and notes for each mesh
// a batch saying where its instances begin and how many there are. If mesh 0 has three opaque
// instances and mesh 2 has two, their batches start at 0 and 3. Transparent instances follow the
// opaque ones in the same array.
void GlesRenderer::uploadInstances() {
    instanceStaging_.clear();
    opaqueBatches_.clear();
    transparentBatches_.clear();
    // Depth along the view of each instance's origin: opaque meshes go nearest
    // first, so that the depth test turns away the hidden parts of those behind
    // before they are shaded.
    const engine::Mat4& view = frame_.camera.view;
    // glm stores matrices by column, so these three are the view matrix's third row, which yields
    // eye-space z.
    const engine::Vec3 along(view[0][2], view[1][2], view[2][2]);
    auto depthOf = [&](const MeshInstance& i) {
        // Elements 12 to 14 of the model matrix are its translation. GL's eye looks down negative
        // z, so the sign is turned: an origin at z = -10 has depth 10, and smaller means nearer.
        // The measure is rough for large meshes, but for opaque ones it affects only speed, as the
        // depth test decides what shows.
        return -(along.x * i.model[12] + along.y * i.model[13] + along.z * i.model[14] + view[3][2]);
    };
    auto gather = [&](const std::vector<std::vector<MeshInstance>>& lists, std::vector<Batch>& batches, bool sorted) {
        for (std::size_t id = 0; id < lists.size(); ++id) {
            const auto& list = lists[id];
            if (list.empty()) continue;
            // The batch begins at the present end of the staging array, so it has to be made
            // before its instances are appended.
            Batch b{static_cast<int>(id), static_cast<int>(instanceStaging_.size()), static_cast<int>(list.size()), 0, 0.0f};
            if (!sorted) {
                instanceStaging_.insert(instanceStaging_.end(), list.begin(), list.end());
                batches.push_back(b);
                continue;
            }
            instanceOrder_.clear();
            // A positive params[0] marks an instance as outlined. The entries point into the list
            // rather than copying it, which holds because the list is not changed before they are
            // used.
            for (const MeshInstance& i : list) instanceOrder_.push_back({i.params[0] > 0.0f, depthOf(i), &i});
            // Outlined instances go to the front, nearest first within each group, so the outline
            // pass can draw just the head of the batch. An outlined instance at depth 9, a plain
            // one at 2 and an outlined one at 4 end up as 4, 9, 2, with outlined = 2 and nearest =
            // 2.
            std::stable_sort(instanceOrder_.begin(), instanceOrder_.end(), [](const SortedInstance& a, const SortedInstance& c) {
                return a.outlined != c.outlined ? a.outlined : a.depth < c.depth;
            });
            b.nearest = instanceOrder_.front().depth;
            for (const SortedInstance& s : instanceOrder_) {
                b.outlined += s.outlined ? 1 : 0;
                // The front entry need not be the nearest, since a plain instance behind the
                // outlined ones in the order may be closer; hence the running minimum.
                b.nearest = std::min(b.nearest, s.depth);
                instanceStaging_.push_back(*s.instance);
            }
            batches.push_back(b);
        }
    };
    gather(frame_.opaque, opaqueBatches_, true);
    // See-through meshes keep the order they were collected in: they blend.
    gather(frame_.transparent, transparentBatches_, false);
    // Reordering the batches leaves their instances where they are, so each batch's first index
    // stays valid.
    std::stable_sort(opaqueBatches_.begin(), opaqueBatches_.end(),
                     [](const Batch& a, const Batch& c) { return a.nearest < c.nearest; });
    stats_.meshInstances = static_cast<int>(instanceStaging_.size());
    if (instanceStaging_.empty()) return;
    instanceStream_.upload(instanceStaging_.data(), instanceStaging_.size() * sizeof(MeshInstance));
}

// Expects meshProgram_ to be in use, because glUniform acts on the current program. Culling,
// blending, depth and stencil are left to the caller. The outline pass draws only the first
// b.outlined instances of each batch and skips batches with none.
void GlesRenderer::drawMeshBatches(const std::vector<Batch>& batches, bool outline) {
    glUniform1i(meshU_.outline, outline ? 1 : 0);
    const auto stride = static_cast<GLsizei>(sizeof(MeshInstance));
    glBindBuffer(GL_ARRAY_BUFFER, instanceStream_.current());
    for (const Batch& b : batches) {
        const int count = outline ? b.outlined : b.count;
        if (count == 0) continue;
        const GpuMesh& mesh = gpuMeshes_[static_cast<std::size_t>(b.mesh)];
        glBindVertexArray(mesh.vao);
        // No base instance in GL ES 3.0: point the per-instance attributes at the batch instead.
        const std::size_t base = static_cast<std::size_t>(b.first) * sizeof(MeshInstance);
        // A matrix attribute is fed as four vec4 columns, 16 bytes apart, at consecutive
        // locations.
        for (GLuint c = 0; c < 4; ++c) {
            glVertexAttribPointer(kMeshModel + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  byteOffset(base + offsetof(MeshInstance, model) + c * 4 * sizeof(float)));
        }
        glVertexAttribPointer(kMeshColor, 4, GL_FLOAT, GL_FALSE, stride, byteOffset(base + offsetof(MeshInstance, color)));
        glVertexAttribPointer(kMeshParams, 4, GL_FLOAT, GL_FALSE, stride, byteOffset(base + offsetof(MeshInstance, params)));
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, byteOffset(0), count);
        countDraw();
    }
}

// Sets its own program and VAO but takes depth and stencil state from render(). Time, light and
// camera are the same for all sheets and are set once; the model matrix, wave height and colour
// change per sheet.
void GlesRenderer::drawWater(const engine::Mat4& viewProj) {
    if (frame_.water.empty()) return;
    glUseProgram(waterProgram_.id());
    glUniformMatrix4fv(waterU_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1f(waterU_.time, frame_.time);
    const engine::Vec3 light = lightDirection();
    glUniform3fv(waterU_.lightDir, 1, glm::value_ptr(light));
    glUniform3fv(waterU_.cameraPos, 1, glm::value_ptr(frame_.camera.position));
    glBindVertexArray(waterVao_);
    for (const WaterSheet& w : frame_.water) {
        glUniformMatrix4fv(waterU_.model, 1, GL_FALSE, glm::value_ptr(w.model));
        glUniform1f(waterU_.waveHeight, w.waveHeight);
        glUniform4f(waterU_.color, w.color.r, w.color.g, w.color.b, w.color.a);
        glDrawElements(GL_TRIANGLES, waterIndexCount_, GL_UNSIGNED_INT, byteOffset(0));
        countDraw();
    }
}

// Draws a stretch of the buffer that shadows and effects share; first counts instances, and with 5
// shadows the effects start at 5. It leaves the particle VAO bound, so a caller drawing quads
// afterwards has to bind quadVao_ again.
void GlesRenderer::drawParticles(const engine::Mat4& viewProj, int first, int count) {
    if (count <= 0) return;
    glUseProgram(particleProgram_.id());
    glUniformMatrix4fv(particleU_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(particleU_.cameraRight, 1, glm::value_ptr(frame_.camera.right));
    glUniform3fv(particleU_.cameraUp, 1, glm::value_ptr(frame_.camera.up));
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleStream_.current());
    const auto stride = static_cast<GLsizei>(sizeof(ParticleInstance));
    const std::size_t base = static_cast<std::size_t>(first) * sizeof(ParticleInstance);
    glVertexAttribPointer(kParticleOrigin, 4, GL_FLOAT, GL_FALSE, stride, byteOffset(base + offsetof(ParticleInstance, origin)));
    glVertexAttribPointer(kParticleColor, 4, GL_FLOAT, GL_FALSE, stride, byteOffset(base + offsetof(ParticleInstance, color)));
    glVertexAttribPointer(kParticleStyle, 4, GL_FLOAT, GL_FALSE, stride, byteOffset(base + offsetof(ParticleInstance, style)));
    glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, byteOffset(0), count);
    countDraw();
}

// Reads the mode from the first of the quad's four vertices, so a quad's vertices are expected to
// agree. Comparing floats exactly works here because small whole numbers convert to float without
// rounding.
bool GlesRenderer::isSolidQuad(int quad) const {
    return quadStaging_[static_cast<std::size_t>(quad) * 4].shape[0] == static_cast<float>(QuadMode::Solid);
}

// Cuts the range into runs of solid and textured quads and draws each with its own program. Order
// is kept because the quads blend over one another: solid, solid, textured, solid takes three
// draws, not two. The caller must have quadVao_ bound.
void GlesRenderer::drawQuads(const engine::Mat4& matrix, int firstQuad, int quadCount) {
    const int end = firstQuad + quadCount;
    for (int start = firstQuad; start < end;) {
        const bool solid = isSolidQuad(start);
        int stop = start + 1;
        while (stop < end && isSolidQuad(stop) == solid) ++stop;
        if (solid) {
            glUseProgram(solidQuadProgram_.id());
            glUniformMatrix4fv(solidQuadMatrix_, 1, GL_FALSE, glm::value_ptr(matrix));
        } else {
            glUseProgram(quadProgram_.id());
            glUniformMatrix4fv(quadU_.matrix, 1, GL_FALSE, glm::value_ptr(matrix));
        }
        // The offset is in bytes: a run starting at quad 3 skips 3 x 6 indices of 4 bytes, 72 in
        // all.
        glDrawElements(GL_TRIANGLES, (stop - start) * 6, GL_UNSIGNED_INT,
                       byteOffset(static_cast<std::size_t>(start) * 6 * sizeof(std::uint32_t)));
        countDraw();
        start = stop;
    }
    // Leaves the textured program current whichever kind came last, so the state after the call
    // does not depend on the quads.
    glUseProgram(quadProgram_.id());
}

void GlesRenderer::applyStencil(const StencilState& s) {
    if (!s.test) {
        glDisable(GL_STENCIL_TEST);
    } else {
        glEnable(GL_STENCIL_TEST);
        // The read mask applies to both the reference and the stored value, so a mark in the
        // scene's bit has no say in the comparison.
        glStencilFunc(stencilCompare(s.compare), s.reference, static_cast<GLuint>(s.readMask) & kInterfaceStencilBits);
        glStencilOp(GL_KEEP, GL_KEEP, stencilOp(s.passOp));
        glStencilMask(static_cast<GLuint>(s.writeMask) & kInterfaceStencilBits);
    }
    const GLboolean c = s.writeColor ? GL_TRUE : GL_FALSE;
    // An element that writes no colour still writes alpha, and its stencil operation still takes
    // effect.
    glColorMask(c, c, c, GL_TRUE);
}

// Refreshes frame_ just as render() does, but uploads and draws nothing.
void GlesRenderer::observe(engine::World& world) { collector_.collect(world, frame_); }

// Collects the frame, uploads everything, clears, then draws the scene if there is a camera and
// the interface last. The passes hand GL state on to one another, so moving one means checking the
// depth, stencil, blend and cull settings it inherits.
void GlesRenderer::render(engine::World& world, const Viewport& viewport, int framebufferWidth, int framebufferHeight) {
    stats_ = FrameStats{};
    // Collected before the ready_ test, so frame_ keeps following the world while there is no
    // context to draw with; the statistics then stay at their reset values.
    collector_.collect(world, frame_);
    if (!ready_) return;
    uploadNewMeshes();

    uploadInstances();
    // Shadows first, then effects, in one buffer.
    particleStaging_.clear();
    particleStaging_.insert(particleStaging_.end(), frame_.shadows.begin(), frame_.shadows.end());
    particleStaging_.insert(particleStaging_.end(), frame_.particles.begin(), frame_.particles.end());
    stats_.particles = static_cast<int>(frame_.particles.size());
    if (!particleStaging_.empty()) {
        particleStream_.upload(particleStaging_.data(), particleStaging_.size() * sizeof(ParticleInstance));
    }
    // World sprites, world text and the interface share one vertex buffer.
    quadStaging_.clear();
    // The order fixes the offsets used further down. With 40 sprite vertices and 20 text vertices,
    // sprites are quads 0 to 9, text 10 to 14, and the interface starts at 15. Each list has to
    // hold whole quads, or those after it would be cut at the wrong vertices.
    quadStaging_.insert(quadStaging_.end(), frame_.worldSprites.begin(), frame_.worldSprites.end());
    quadStaging_.insert(quadStaging_.end(), frame_.worldText.begin(), frame_.worldText.end());
    quadStaging_.insert(quadStaging_.end(), frame_.interfaceQuads.begin(), frame_.interfaceQuads.end());
    const int spriteQuads = static_cast<int>(frame_.worldSprites.size() / 4);
    const int textQuads = static_cast<int>(frame_.worldText.size() / 4);
    stats_.interfaceQuads = static_cast<int>(frame_.interfaceQuads.size() / 4);
    if (!quadStaging_.empty()) {
        ensureQuadIndices(static_cast<int>(quadStaging_.size() / 4));
        quadStream_.upload(quadStaging_.data(), quadStaging_.size() * sizeof(QuadVertex));
        pointQuadAttributes();
    }

    // Uploads come first: a driver that runs GL on its own thread may stop
    // to take a large upload, and should find no draw queued before it.
    // Then clear the whole framebuffer to the letterbox colour, then the game's viewport.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, framebufferWidth, framebufferHeight);
    // glClear obeys the scissor and the write masks, so they are opened first; a mask left narrow
    // would keep last frame's values in place.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // A viewport that fills the framebuffer leaves no letterbox: one clear, not
    // two passes over every pixel.
    const bool letterboxed = viewport.x > 0 || viewport.y > 0 || viewport.x + viewport.width < framebufferWidth ||
                             viewport.y + viewport.height < framebufferHeight;
    // A 1080 x 1920 viewport at y = 240 in a 1080 x 2400 framebuffer has bars, so the letterbox
    // colour goes down first and the background is cleared inside the viewport afterwards.
    const float* const outside = letterboxed ? kLetterbox : kBackground;
    glClearColor(outside[0], outside[1], outside[2], 1.0f);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The viewport alone does not limit glClear; the scissor is what keeps the second clear out of
    // the bars.
    glScissor(viewport.x, viewport.y, viewport.width, viewport.height);
    if (letterboxed) {
        glClearColor(kBackground[0], kBackground[1], kBackground[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);

    glDisable(GL_STENCIL_TEST);
    // Alpha gets its own factors so that blending does not thin out an opaque framebuffer: a
    // source alpha of 0.5 over 1.0 gives 0.5 + 1.0 x 0.5 = 1.0, where the colour factors would
    // give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Meshes wind anticlockwise seen from the front in the engine's
    // left-handed world, which the mirror into GL's eye space turns clockwise.
    glFrontFace(GL_CW);

    // With no valid camera the scene is skipped and the interface is drawn straight over the
    // background.
    if (frame_.camera.valid) {
        stats_.drewScene = true;
        const engine::Mat4 viewProj = frame_.camera.projection * frame_.camera.view;
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);

        // Opaque meshes first, nearest first, marking the stencil where they show.
        glEnable(GL_STENCIL_TEST);
        glStencilMask(kSceneStencilBit);
        // Every fragment passes the stencil test, and those that also pass the depth test write
        // the scene's bit.
        glStencilFunc(GL_ALWAYS, static_cast<GLint>(kSceneStencilBit), kSceneStencilBit);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glUseProgram(meshProgram_.id());
        glUniformMatrix4fv(meshU_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform2f(meshU_.viewport, static_cast<float>(viewport.width), static_cast<float>(viewport.height));
        // A viewport 1920 pixels high gives 2, so outlines keep the same proportion to the
        // picture.
        glUniform1f(meshU_.pixelScale, static_cast<float>(viewport.height) / kOutlineScreenHeight);
        const engine::Vec3 light = lightDirection();
        glUniform3fv(meshU_.lightDir, 1, glm::value_ptr(light));
        glUniform3fv(meshU_.cameraPos, 1, glm::value_ptr(frame_.camera.position));
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        drawMeshBatches(opaqueBatches_, false);
        // The hull: only its back faces, pushed outward, show around the silhouette.
        glCullFace(GL_FRONT);
        // The mark is still being written here, so outlines count as mesh and shadows stay off
        // them too.
        drawMeshBatches(opaqueBatches_, true);
        glCullFace(GL_BACK);
        // The water and the quads are drawn without culling, so their winding does not matter.
        glDisable(GL_CULL_FACE);

        // Then the water, only where nothing nearer shows (an equal depth goes
        // to the water, as when it was drawn first); where it shows, the mark goes.
        glDepthFunc(GL_LEQUAL);
        // The replace operation is still in force, so a reference of 0 clears the scene's bit
        // wherever the water passes the depth test.
        glStencilFunc(GL_ALWAYS, 0, kSceneStencilBit);
        drawWater(viewProj);
        glDepthFunc(GL_LESS);

        // Shadows lie on the water: blended over it wherever it shows (and
        // wherever nothing at all is drawn), never over a mesh.
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        // From here the bit is only read: shadows pass where it is 0. That stands in for the depth
        // test, which is off for this pass.
        glStencilFunc(GL_EQUAL, 0, kSceneStencilBit);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        drawParticles(viewProj, 0, static_cast<int>(frame_.shadows.size()));
        glDisable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        glEnable(GL_DEPTH_TEST);

        // The mesh uniforms set for the opaque pass are still held by the program; only the
        // outline flag is set again, by drawMeshBatches().
        glUseProgram(meshProgram_.id());
        glEnable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // See-through things are still hidden by nearer opaque ones but leave no depth, so they do
        // not cut holes in whatever is blended after them.
        glDepthMask(GL_FALSE);
        drawMeshBatches(transparentBatches_, false);

        glDisable(GL_CULL_FACE);
        glUseProgram(quadProgram_.id());
        glUniform1i(quadU_.atlas, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlasTexture_);
        glBindVertexArray(quadVao_);
        drawQuads(viewProj, 0, spriteQuads);

        drawParticles(viewProj, static_cast<int>(frame_.shadows.size()), static_cast<int>(frame_.particles.size()));

        // World text ignores depth and so shows on top of the scene, even where a mesh stands in
        // front of it.
        glDisable(GL_DEPTH_TEST);
        glUseProgram(quadProgram_.id());
        glBindVertexArray(quadVao_);
        drawQuads(viewProj, spriteQuads, textQuads);
    }

    // The interface: screen pixels, origin bottom left, drawn in order with its stencil runs.
    glDisable(GL_DEPTH_TEST);
    // Stated again because the scene block, which would have set much of this, may have been
    // skipped.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    if (!frame_.interfaceRuns.empty()) {
        glUseProgram(quadProgram_.id());
        glUniform1i(quadU_.atlas, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlasTexture_);
        glBindVertexArray(quadVao_);
        // Elements lie at depth 0 unless turned out of the screen's plane (a
        // drawing that tips about its right axis reaches as deep as it is tall),
        // so the depth range spans a few screens rather than clipping them.
        const float depth = 4.0f * std::max(frame_.screenSize.x, frame_.screenSize.y);
        const engine::Mat4 screen = glm::ortho(0.0f, frame_.screenSize.x, 0.0f, frame_.screenSize.y, -depth, depth);
        // Runs count their quads from the start of the interface, so the sprites and text ahead of
        // it in the buffer are added on.
        const int base = spriteQuads + textQuads;
        for (const QuadRun& run : frame_.interfaceRuns) {
            applyStencil(run.stencil);
            drawQuads(screen, base + run.firstQuad, run.quadCount);
        }
        // Goes back to the default state, so the last run's masks do not carry over.
        applyStencil(StencilState{});
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    // The write masks are left open, so a clear made elsewhere before the next frame reaches every
    // bit.
    glStencilMask(0xFF);
}

// Returns tightly packed RGBA bytes, four per pixel, with the bottom row first as GL delivers
// them: a 100 x 50 area gives 20000 bytes. An area with no width or height returns an empty vector
// without touching GL. The call waits until the drawing queued before it is done.
std::vector<std::uint8_t> GlesRenderer::readPixels(const Viewport& area) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height) * 4);
    if (pixels.empty()) return pixels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(area.x, area.y, area.width, area.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace render
