// GLEW first: it must come before any other OpenGL header.
#include <GL/glew.h>
//
#include <GL/glu.h>

#include <cstddef>

#include "ui/graphics/gl/TextureQuad.h"

namespace Lumavane {

namespace {

// Positions go through the fixed pipeline's matrix stack, so the projection of BeginFrame and the
// translations of Draw and BeginLayer act on shaded quads just as they do on fixed-pipeline
// drawing.
const char* const kVertexShader =
    "#version 110\n"
    "attribute vec2 vertexPosition;\n"
    "attribute vec2 vertexTexCoord;\n"
    "varying vec2 texCoord;\n"
    "void main() {\n"
    "    texCoord = vertexTexCoord;\n"
    "    gl_Position = gl_ModelViewProjectionMatrix * vec4(vertexPosition, 0.0, 1.0);\n"
    "}\n";
// The wrap-around rule in texture coordinates.
const char* const kFragmentShader =
    "#version 110\n"
    "uniform sampler2D texture;\n"
    "uniform vec2 viewOriginTex;\n"
    "uniform vec2 viewSizeTex;\n"
    "varying vec2 texCoord;\n"
    "void main() {\n"
    "    gl_FragColor = texture2D(texture, mod(texCoord + viewOriginTex, viewSizeTex));\n"
    "}\n";

// GL reports -1 for a name the linked program doesn't use. Draw falls back to the fixed pipeline
// when an attribute is -1, while glUniform calls ignore a location of -1.
struct Locations {
    GLint position = -1;
    GLint texCoord = -1;
    GLint viewOrigin = -1;
    GLint viewSize = -1;
};

// A shader that fails to compile is deleted here and reported as 0, a name GL never gives out, so
// the caller has nothing to free for it.
GLuint Compile(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Owns one texture and two buffers. The context must be current when a quad is made, and also when
// it is destroyed, unless Release was called before.
class GLTextureQuad final : public TextureQuad {
public:
    // The program's locations, or all -1 without one: the quad then draws with the fixed pipeline,
    // without the wrap-around.
    GLTextureQuad(const Locations& locations, GLuint program) : locations_(locations), program_(program)
    {
        glGenTextures(1, &texture_);
        glGenBuffers(1, &vertices_);
        glGenBuffers(1, &indices_);
        // The corners run bottom-left, top-left, top-right, bottom-right, as WriteGeometry lays
        // them out. Both triangles share the diagonal 0-2 and wind counter-clockwise; a change of
        // the corner order has to be made in both places.
        const GLuint order[6] = {0, 2, 1, 0, 3, 2};
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof order, order, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, vertices_);
        // Reserves the full 64 bytes now, because the glBufferSubData in WriteGeometry can fill a
        // buffer but not grow it.
        glBufferData(GL_ARRAY_BUFFER, sizeof vertexData_, nullptr, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    ~GLTextureQuad() override
    {
        if (IsReleased())
            return;
        glDeleteTextures(1, &texture_);
        glDeleteBuffers(1, &vertices_);
        glDeleteBuffers(1, &indices_);
    }

    void Draw(float x, float y, int32_t originX, int32_t originY) override
    {
        // Until the first Resize the texture has no storage and the vertex buffer no contents.
        if (!IsSized())
            return;
        glPushMatrix();
        glTranslatef(x, y, 0.0f);
        glEnable(GL_TEXTURE_2D);
        glBindBuffer(GL_ARRAY_BUFFER, vertices_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // glUniform2f writes to whichever program is current, so this branch relies on program_
        // being in use. BuildProgram leaves it so, and methods that switch to program 0 switch
        // back before they return.
        if (program_ != 0 && locations_.position >= 0 && locations_.texCoord >= 0) {
            glUniform2f(locations_.viewOrigin,
                        static_cast<float>(WrapOrigin(originX, GetWidth())) / static_cast<float>(GetTextureWidth()),
                        static_cast<float>(WrapOrigin(originY, GetHeight())) / static_cast<float>(GetTextureHeight()));
            // The shader takes coordinates modulo this size, so that sampling wraps at the
            // picture's edge and not at the texture's. For a picture 300 wide in a 512 texture the
            // limit is 300/512 = 0.586, and a wrapped origin of 30 shifts by 30/512 = 0.059.
            glUniform2f(locations_.viewSize, GetS(), GetT());
            const GLuint position = static_cast<GLuint>(locations_.position);
            const GLuint texCoord = static_cast<GLuint>(locations_.texCoord);
            glEnableVertexAttribArray(position);
            glEnableVertexAttribArray(texCoord);
            glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
            // With a buffer bound, the pointer is a byte offset: the texture coordinates start
            // after 8 position floats of 4 bytes each.
            glVertexAttribPointer(texCoord, 2, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(32));
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
            glDisableVertexAttribArray(position);
            glDisableVertexAttribArray(texCoord);
        } else {
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glVertexPointer(2, GL_FLOAT, 0, nullptr);
            glTexCoordPointer(2, GL_FLOAT, 0, reinterpret_cast<const void*>(32));
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
            glDisableClientState(GL_VERTEX_ARRAY);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        // If a buffer stayed bound, a custom layer that passes its own vertex arrays would have
        // its pointers read as offsets into it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // Outlines and the graph are drawn by the fixed pipeline, which would texture them if this
        // stayed enabled.
        glDisable(GL_TEXTURE_2D);
        glPopMatrix();
    }

protected:
    void AllocateTexture(int32_t textureWidth, int32_t textureHeight) override
    {
        glBindTexture(GL_TEXTURE_2D, texture_);
        // The default minifying filter expects mipmaps; with level 0 alone the texture would be
        // incomplete and not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // BGRA with the reversed packed type reads each pixel as one 0xAARRGGBB word, whatever the
        // byte order of the machine. The contents stay undefined until an upload.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     nullptr);
    }
    void WriteGeometry() override
    {
        const float w = static_cast<float>(GetWidth());
        const float h = static_cast<float>(GetHeight());
        const float s = GetS();
        const float t = GetT();
        // Four positions, then four texture coordinates in the same order. y runs from 0 down to
        // -h, and the bottom corners get t because the top row of pixels is stored first. At 300
        // by 200 in a 512 by 256 texture, corner 0 is (0, -200) with (0, 0.781).
        const float data[16] = {0, -h, 0, 0, w, 0, w, -h, 0, t, 0, 0, s, 0, s, t};
        for (size_t i = 0; i < 16; ++i)
            vertexData_[i] = data[i];
        glBindBuffer(GL_ARRAY_BUFFER, vertices_);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof vertexData_, vertexData_);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    void UploadPart(const uint32_t* pixels, int32_t stride, const UploadRect& part) override
    {
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // The row length counts pixels, which lets a part narrower than the source skip to its
        // next row. It is context-wide state, so it goes back to 0 for other uploads.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, stride);
        glTexSubImage2D(GL_TEXTURE_2D, 0, part.x, part.y, part.width, part.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                        pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }

private:
    Locations locations_;
    GLuint program_ = 0;
    GLuint texture_ = 0;
    GLuint vertices_ = 0;
    GLuint indices_ = 0;
    float vertexData_[16] = {};
};

// BeginFrame must come before the layers of a frame, since it stores the height they use to turn
// top-down positions into GL's upward y. Between calls the shader program stays in use, if there
// is one.
class OpenGLDrawing final : public FrameDrawing {
public:
    void BeginFrame(int32_t width, int32_t height, bool explode) override
    {
        width_ = width;
        height_ = height;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const double w = width;
        // A window of height 0 would otherwise divide by zero in the aspect ratio and give glOrtho
        // an empty range.
        const double h = height > 0 ? height : 1;
        if (explode)
            gluPerspective(60.0, w / h, 1.0, 5000.0);
        else
            glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
        glViewport(0, 0, width, height);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (explode) {
            // The eye stands to the left and in front, looking at the middle of the frame. For 800
            // by 600, d is 700, the eye is at (-350, 300, 525) and the target at (400, 300, 0).
            const double d = (w + h) / 2.0;
            gluLookAt(-0.5 * d, h / 2.0, 0.75 * d, w / 2.0, h / 2.0, 0.0, 0.0, 1.0, 0.0);
        }
        glClearColor(static_cast<float>(clearColor_ >> 16 & 0xFFu) / 255.0f,
                     static_cast<float>(clearColor_ >> 8 & 0xFFu) / 255.0f,
                     static_cast<float>(clearColor_ & 0xFFu) / 255.0f, 1.0f);
        // Only colour is cleared: layers cover each other by the order in which they are drawn.
        glClear(GL_COLOR_BUFFER_BIT);
        // A failed build leaves program_ at 0, so the next frame or new quad tries again.
        if (program_ == 0)
            BuildProgram();
    }
    void SetClearColor(uint32_t color) override { clearColor_ = color; }
    std::unique_ptr<TextureQuad> CreateQuad() override
    {
        // Commands that make quads come before the frame is begun, or without a frame at all.
        if (program_ == 0)
            BuildProgram();
        // The quad copies both values, so one made while program_ is 0 keeps to the fixed pipeline
        // for its whole life.
        return std::make_unique<GLTextureQuad>(locations_, program_);
    }
    void DrawBackground(TextureQuad& quad) override
    {
        // The background replaces what is below it, whatever its alpha says.
        glDisable(GL_BLEND);
        quad.Draw(0.0f, static_cast<float>(height_), 0, 0);
    }
    void DrawQuadLayer(TextureQuad& quad, const LayerPlacement& placement) override
    {
        BeginLayer(placement);
        glEnable(GL_BLEND);
        // Suits premultiplied pixels: 0x80800000 adds its half red as it is and keeps about half
        // of what lies below.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        quad.Draw(placement.x, static_cast<float>(height_) - placement.y, placement.originX, placement.originY);
        EndLayer(placement);
    }
    void DrawCustomLayer(const std::function<void()>& draw, const LayerPlacement& placement) override
    {
        BeginLayer(placement);
        glUseProgram(0);
        glPushMatrix();
        // A custom frame draws upwards from its bottom-left corner, unlike a quad, which hangs
        // from its top. In a view 600 high, a layer at y 50 and 100 high starts at 450.
        glTranslatef(placement.x, static_cast<float>(height_) - placement.height - placement.y, 0.0f);
        if (draw)
            draw();
        glPopMatrix();
        glUseProgram(program_);
        EndLayer(placement);
    }
    void DrawFrameRateGraph(const FrameRateHistory& history) override
    {
        // The panel is 200 high and ends 10 below the top edge: in a view 600 high it spans 390 to
        // 590.
        const float bottom = static_cast<float>(height_) - 210.0f;
        glUseProgram(0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(0.1f, 0.2f, 0.4f, 0.99f);
        glBegin(GL_QUADS);
        glVertex2f(10.0f, bottom);
        glVertex2f(410.0f, bottom);
        glVertex2f(410.0f, bottom + 200.0f);
        glVertex2f(10.0f, bottom + 200.0f);
        glEnd();
        // The front of each deque, its oldest value, lands at the right edge and later ones step
        // left by a pixel, so 400 entries fill the panel's width. With the range 45 to 75, a value
        // of 60 sits 100 above the bottom.
        const auto points = [&](const auto& values, double low, double high) {
            glBegin(GL_POINTS);
            float x = 410.0f;
            for (const auto value : values) {
                glVertex2f(x, static_cast<float>((double(value) - low) / (high - low) * 200.0) + bottom);
                x -= 1.0f;
            }
            glEnd();
        };
        glColor4ub(0xE5, 0x7F, 0x33, 0xFF);
        points(history.measured, 45.0, 75.0);
        glColor4ub(0xE5, 0x33, 0x4C, 0xFF);
        points(history.published, 45.0, 75.0);
        glColor4f(0.2f, 0.898f, 0.898f, 1.0f);
        points(history.queued, 0.0, 30.0);
        // The fixed pipeline by default multiplies textures by the current colour, so a leftover
        // colour would tint quads drawn without the program.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glUseProgram(program_);
    }

private:
    void BuildProgram()
    {
        const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
        const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
        // One of the two may have compiled, and it has to be freed on this path.
        if (vertex == 0 || fragment == 0) {
            if (vertex != 0)
                glDeleteShader(vertex);
            if (fragment != 0)
                glDeleteShader(fragment);
            return;
        }
        const GLuint program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        // Attached shaders are only marked here; GL frees them together with the program.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked != GL_TRUE) {
            glDeleteProgram(program);
            return;
        }
        // Stored only after a successful link, so a nonzero program_ means a usable one.
        program_ = program;
        glUseProgram(program_);
        locations_.position = glGetAttribLocation(program_, "vertexPosition");
        locations_.texCoord = glGetAttribLocation(program_, "vertexTexCoord");
        locations_.viewOrigin = glGetUniformLocation(program_, "viewOriginTex");
        locations_.viewSize = glGetUniformLocation(program_, "viewSizeTex");
        // Sets a uniform of the program in use, hence after glUseProgram. Unit 0 is the active
        // texture unit by default, the one Draw binds to.
        glUniform1i(glGetUniformLocation(program_, "texture"), 0);
    }
    void BeginLayer(const LayerPlacement& placement)
    {
        if (!placement.explode)
            return;
        glPushMatrix();
        glUseProgram(0);
        // Higher numbers come closer to the eye: layer 2 of 4 moves forward by 250.
        glTranslatef(0.0f, 0.0f, ExplodedDepth(placement.number, placement.count));
        const float top = static_cast<float>(height_) - placement.y;
        glLineWidth(5.0f);
        glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
        glBegin(GL_LINE_LOOP);
        glVertex2f(placement.x, top);
        glVertex2f(placement.x, top - placement.height);
        glVertex2f(placement.x + placement.width, top - placement.height);
        glVertex2f(placement.x + placement.width, top);
        glEnd();
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glUseProgram(program_);
    }
    void EndLayer(const LayerPlacement& placement)
    {
        // Tests the same flag as BeginLayer, so both need the same placement for the matrix stack
        // to stay balanced.
        if (placement.explode)
            glPopMatrix();
    }

    GLuint program_ = 0;
    Locations locations_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    uint32_t clearColor_ = 0;
};

}  // namespace

std::unique_ptr<FrameDrawing> MakeOpenGLDrawing()
{
    return std::make_unique<OpenGLDrawing>();
}

}  // namespace Lumavane
