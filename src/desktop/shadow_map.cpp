/*
 * Keeps a depth texture and the matrices that place it over the viewed stretch of the world. Build
 * makes the texture and framebuffer once; Fit then sets the light's axes, the box and both
 * matrices, which Holds and the drawing between Begin and End depend on. Fit must therefore run
 * before either whenever the view or the sun changes.
 */
#include "desktop/shadow_map.h"

#include <algorithm>
#include <cmath>

namespace desktop {
namespace {

using engine::Vec3;

// Box sides come in steps, so that turning the view does not change the texels' size (which
// would make the shadows' edges crawl).
float StepUp(float metres) {
    // Sides run 8, 10, 12.5, 15.625 and so on, so 11 m becomes 12.5 m.
    float step = 8;
    while (step < metres) step *= 1.25f;
    return step;
}

}  // namespace

ShadowMap::~ShadowMap() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (depth_) glDeleteTextures(1, &depth_);
}

bool ShadowMap::Build(std::string& error) {
    glGenTextures(1, &depth_);
    glBindTexture(GL_TEXTURE_2D, depth_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Filtered comparison: four texels compared and blended, for soft edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float lit[4] = {1, 1, 1, 1};  // outside the box: nothing in the way of the sun
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, lit);
    // Makes a shadow sampler return the lit share instead of a depth: a texel passes when the
    // asked depth is no farther than the stored one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo_);
    // The caller's framebuffer need not be 0, so it is remembered and bound again even when the
    // check fails.
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    // There is no colour attachment, so colour drawing and reading are turned off.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) error = "the shadow map's framebuffer is not complete";
    return complete;
}

void ShadowMap::Fit(const ShadowFocus& f, Vec3 sun, float reach) {
    axisZ_ = sun.normalized();
    // Under a nearly vertical sun, up would be almost parallel to the light and their cross
    // product close to zero, so forward takes its place.
    const Vec3 helper = std::abs(axisZ_.y) > 0.99f ? Vec3::forward() : Vec3::up();
    axisX_ = Vec3::Cross(helper, axisZ_).normalized();
    axisY_ = Vec3::Cross(axisZ_, axisX_).normalized();
    // The corners of the stretch of the view, in the light's axes.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (float d : {f.nearDistance, f.farDistance}) {
        const float h = d * f.tanHalfY, w = h * f.aspect;
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                const Vec3 p = f.eye + f.forward * d + f.right * (sx * w) + f.up * (sy * h);
                const float c[3] = {Vec3::Dot(p, axisX_), Vec3::Dot(p, axisY_),
                                    Vec3::Dot(p, axisZ_)};
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], c[k]);
                    hi[k] = std::max(hi[k], c[k]);
                }
            }
    }
    // One side serves both axes, keeping texels square. A span of 30 m steps up to about 30.5 m,
    // or roughly 4 cm a texel.
    const float side = StepUp(std::max(hi[0] - lo[0], hi[1] - lo[1]));
    texel_ = side / kSize;
    // The box's middle on whole texels, for the same reason as its size.
    const float cx = std::round((lo[0] + hi[0]) / 2 / texel_) * texel_;
    const float cy = std::round((lo[1] + hi[1]) / 2 / texel_) * texel_;
    x0_ = cx - side / 2;
    x1_ = cx + side / 2;
    y0_ = cy - side / 2;
    y1_ = cy + side / 2;
    // z grows along the sunlight, so the box is stretched backwards, towards the sun, to take in
    // casters standing outside the view.
    z0_ = lo[2] - reach;
    z1_ = hi[2] + 2;
    Mat4 m;
    // Each row maps its light axis from the box's range to -1..1. Depth grows away from the sun,
    // so GL_LESS keeps the surface the light meets first.
    const float sx = 2 / (x1_ - x0_), sy = 2 / (y1_ - y0_), sz = 2 / (z1_ - z0_);
    const Vec3 rows[3] = {axisX_ * sx, axisY_ * sy, axisZ_ * sz};
    const float offsets[3] = {-(x1_ + x0_) / (x1_ - x0_), -(y1_ + y0_) / (y1_ - y0_),
                              -(z1_ + z0_) / (z1_ - z0_)};
    for (int r = 0; r < 3; ++r) {
        m.at(r, 0) = rows[r].x;
        m.at(r, 1) = rows[r].y;
        m.at(r, 2) = rows[r].z;
        m.at(r, 3) = offsets[r];
    }
    viewProjection_ = m;
    texture_ = Mat4::Translate({0.5f, 0.5f, 0.5f}) * Mat4::Scale({0.5f, 0.5f, 0.5f}) * m;
}

// Compares the sphere's extent with the box on each light axis. A sphere just off a corner can
// still pass, which costs a needless draw but loses no shadow.
bool ShadowMap::Holds(Vec3 c, float r) const {
    const float x = Vec3::Dot(c, axisX_), y = Vec3::Dot(c, axisY_), z = Vec3::Dot(c, axisZ_);
    return x + r >= x0_ && x - r <= x1_ && y + r >= y0_ && y - r <= y1_ && z + r >= z0_ &&
           z - r <= z1_;
}

void ShadowMap::Begin() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, kSize, kSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void ShadowMap::End(GLint framebuffer, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
    glViewport(0, 0, width, height);
}

}  // namespace desktop
