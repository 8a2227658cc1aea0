// Shared by the font and atlas GL tests: a GL test with the interface fonts
// found through the file utilities, a texture cache of the test's own
// registered as the program's, page textures read back as bytes, and pages
// written as PNG files for a person to look at.
#pragma once

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Configuration.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "tests/support/GLTestWindow.h"
#include "tests/support/Paths.h"

#include <GL/glew.h>

#include <string>
#include <vector>

namespace tess::test {

class FontGLTest : public GLTest {
protected:
    static TextureCache*& sharedCache() {
        static TextureCache* cache = nullptr;
        return cache;
    }

    void SetUp() override {
        GLTest::SetUp();
        if (window == nullptr) return;
        GL::invalidateStateCache();
        Configuration::getInstance()->gatherGPUInfo();
        while (glGetError() != GL_NO_ERROR) {}
        FileUtils::destroyInstance();
        FileUtils::getInstance()->addSearchPath(buildRoot() + "/resources/");
        sharedCache() = new TextureCache();
        TextureCache::setInstanceSource([]() { return sharedCache(); });
    }
    void TearDown() override {
        PoolManager::getInstance()->getCurrentPool()->clear();
        TextureCache::setInstanceSource(nullptr);
        if (sharedCache() != nullptr) {
            sharedCache()->release();
            sharedCache() = nullptr;
        }
        Texture2D::setContentScaleFactorSource(nullptr);
        FileUtils::destroyInstance();
        if (window != nullptr) GL::invalidateStateCache();
    }

    // The texture's level 0 in the given GL format (GL_ALPHA,
    // GL_LUMINANCE_ALPHA, GL_RGBA), top row first.
    static std::vector<unsigned char> readTexture(Texture2D* texture, GLenum format,
                                                  int bytesPerPixel) {
        std::vector<unsigned char> out(size_t(texture->getPixelsWide()) *
                                       size_t(texture->getPixelsHigh()) * size_t(bytesPerPixel));
        glBindTexture(GL_TEXTURE_2D, texture->getName());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        GL::invalidateStateCache();
        return out;
    }

    // Writes one channel of top-row-first pixels as a grey PNG (white ink
    // on black) under the test artifacts.
    static bool saveChannel(const std::string& name, const std::vector<unsigned char>& pixels,
                            int width, int height, int stride, int channel) {
        std::vector<Rgba> rows(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned char v = pixels[(size_t(y) * width + x) * stride + channel];
                // writePNG takes the bottom row first.
                rows[size_t(height - 1 - y) * width + x] = Rgba{v, v, v, 255};
            }
        }
        return writePNG(artifactPath(name), width, height, rows);
    }
};

} // namespace tess::test
