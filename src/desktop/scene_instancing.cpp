// Instanced drawing: every mesh's list of placements uploaded in one buffer and drawn once.
#include "desktop/scene_renderer_impl.h"

namespace desktop {

using namespace scene;

void SceneRenderer::Impl::InstancePointers(std::size_t first) {
    const std::size_t base = first * sizeof(Instance);
    for (GLuint i = 0; i < 6; ++i) {
        const std::size_t at =
            base + (i < 4 ? i * 4 * sizeof(float)
                          : offsetof(Instance, color) + (i - 4) * 4 * sizeof(float));
        glVertexAttribPointer(kInstanceAttrib + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(at));
    }
}

int SceneRenderer::Impl::DrawBuckets(const std::array<std::vector<Instance>, kMeshCount>& lists) {
    std::size_t total = 0;
    for (const auto& b : lists) total += b.size();
    if (total == 0) return 0;
    glBindVertexArray(meshVao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Every list in one upload of just the bytes used: fresh storage each frame, so the
    // driver never waits for the frame before, and no more of it than this frame needs.
    staging.clear();
    for (const auto& b : lists) staging.insert(staging.end(), b.begin(), b.end());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(Instance)), staging.data(),
                 GL_STREAM_DRAW);
    std::size_t first = 0;
    int calls = 0;
    for (int m = 0; m < kMeshCount; ++m) {
        const auto& b = lists[static_cast<std::size_t>(m)];
        if (b.empty()) continue;
        InstancePointers(first);
        const MeshRange& range = library.ranges[static_cast<std::size_t>(m)];
        glDrawElementsInstanced(
            GL_TRIANGLES, static_cast<GLsizei>(range.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(range.firstIndex * sizeof(std::uint32_t)),
            static_cast<GLsizei>(b.size()));
        triangles += static_cast<int>(range.indexCount / 3 * b.size());
        ++calls;
        first += b.size();
    }
    return calls;
}

int SceneRenderer::Impl::DrawDeer() {
    if (deer.indices.empty()) return 0;
    ConstantInstance();
    triangles += deer.Draw();
    return 1;
}

}  // namespace desktop
