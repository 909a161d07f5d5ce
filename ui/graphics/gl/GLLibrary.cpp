// The OpenGL, EGL and GLU entries the overlay uses, and the few of GLEW's that it reads, resolved
// from the libraries when the overlay first calls them instead of by the dynamic linker when the
// plug-in loads: GLEW alone brought thousands of relocations to every process that loaded the
// plug-in, and the GL dispatch libraries more, though only an editor with the overlay on draws
// through them. These definitions stand in for the libraries' own (the plug-in exports none of
// them) and forward to the entries found at the first call. Without a library every entry of it
// fails as it does without a display: no context, no surface, nothing drawn, so that the overlay
// refuses to start and the editor draws in software.
#include <GL/glew.h>

#include <EGL/egl.h>
#include <GL/glu.h>
#include <dlfcn.h>

#include <cctype>

namespace {

// Names the library an entry comes from. Open maps each value to a shared object, so a new value
// needs its own case there.
enum class Library { kEgl, kGl, kGlu };

// [any-thread] The library, opened once and kept; null when it is missing.
void* Open(Library library)
{
    switch (library) {
    case Library::kEgl: {
        // The static runs dlopen once, even when several threads arrive together, and keeps a null
        // result too: a library installed later is not found until the process restarts. The
        // handle is never closed, so the entry pointers cached below stay valid. RTLD_NOW makes a
        // library with unresolved functions fail here rather than in the middle of a frame, and
        // RTLD_LOCAL keeps its names out of the lookups of libraries loaded later.
        static void* const egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
        return egl;
    }
    case Library::kGl: {
        // The GL entries without GLX, which contexts made through EGL dispatch to; the library
        // with GLX has them too.
        static void* const gl = [] {
            // Both attempts sit inside one static initialiser, so the choice between the two
            // libraries is made once and every GL entry comes from the same one.
            void* opened = dlopen("libOpenGL.so.0", RTLD_NOW | RTLD_LOCAL);
            return opened != nullptr ? opened : dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
        }();
        return gl;
    }
    case Library::kGlu: {
        // Opened apart from GL, so a system without GLU loses only the two glu entries below.
        static void* const glu = dlopen("libGLU.so.1", RTLD_NOW | RTLD_LOCAL);
        return glu;
    }
    }
    // Not reached for the three enumerators, which all return above; it gives a value outside them
    // the same result as a missing library.
    return nullptr;
}

// Gives null both for a missing library and for a missing name, so the callers need a single test.
// The lookup goes through the library's own handle and therefore finds its entry, not the
// definition of the same name in this file.
void* Resolve(Library library, const char* name)
{
    void* opened = Open(library);
    // The null test has to come before dlsym: with glibc a null handle means the default search
    // through the whole process, which could return another library's entry instead of a failure.
    return opened != nullptr ? dlsym(opened, name) : nullptr;
}

// Fills one of the GLEW pointers below, with F deduced from the variable so that the cast fits its
// type. The variable is written on failure as well, so a pointer from an earlier context does not
// survive. EGL may return a non-null pointer for a function that the context does not support,
// which is why glewInit checks the version as well.
template <typename F>
bool Load(F& entry, const char* name)
{
    // This calls the forwarding definition further down, so without libEGL the result is null.
    // Which GL library Open picked plays no part here.
    entry = reinterpret_cast<F>(eglGetProcAddress(name));
    return entry != nullptr;
}

}  // namespace

// The names in parentheses, as macros may stand for some of them.
extern "C" {

// The pattern of all the forwarding functions: the first call looks the entry up, the static keeps
// it, null included, and later calls only test the pointer. The initialisation is thread-safe, so
// no lock is needed around the first call.
EGLBoolean(eglBindAPI)(EGLenum api)
{
    using Entry = EGLBoolean (*)(EGLenum api);
    // The cast is unchecked, so Entry has to repeat the signature exactly; a difference would
    // compile and then pass wrong arguments.
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kEgl, "eglBindAPI"));
    return entry != nullptr ? entry(api) : EGL_FALSE;
}

// When the entry is missing, neither configs nor num_config is written, so a caller has to test
// the result before it reads them.
EGLBoolean(eglChooseConfig)(EGLDisplay dpy, const EGLint* attrib_list, EGLConfig* configs, EGLint config_size,
                            EGLint* num_config)
{
    using Entry = EGLBoolean (*)(EGLDisplay dpy, const EGLint* attrib_list, EGLConfig* configs, EGLint config_size,
                                 EGLint* num_config);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kEgl, "eglChooseConfig"));
    return entry != nullptr ? entry(dpy, attrib_list, configs, config_size, num_config) : EGL_FALSE;
}

// EGL_NO_CONTEXT is also what EGL itself returns for a failed creation, so one test covers both a
// refusal by the driver and a missing library.
EGLContext(eglCreateContext)(EGLDisplay dpy, EGLConfig config, EGLContext share_context, const EGLint* attrib_list)
{
    using Entry = EGLContext (*)(EGLDisplay dpy, EGLConfig config, EGLContext share_context, const EGLint* attrib_list);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kEgl, "eglCreateContext"));
    return entry != nullptr ? entry(dpy, config, share_context, attrib_list) : EGL_NO_CONTEXT;
}

// A missing entry looks like a failed creation: EGL_NO_SURFACE, with no EGL error recorded to ask
// for.
EGLSurface(eglCreatePbufferSurface)(EGLDisplay dpy, EGLConfig config, const EGLint* attrib_list)
{
    using Entry = EGLSurface (*)(EGLDisplay dpy, EGLConfig config, const EGLint* attrib_list);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kEgl, "eglCreatePbufferSurface"));
    return entry != nullptr ? entry(dpy, config, attrib_list) : EGL_NO_SURFACE;
}

EGLSurface(eglCreateWindowSurface)(EGLDisplay dpy, EGLConfig config, EGLNativeWindowType win, const EGLint* attrib_list)
{
    using Entry = EGLSurface (*)(EGLDisplay dpy, EGLConfig config, EGLNativeWindowType win, const EGLint* attrib_list);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kEgl, "eglCreateWindowSurface"));
    return entry != nullptr ? entry(dpy, config, win, attrib_list) : EGL_NO_SURFACE;
}

// Without the library no context can have been created here, so the EGL_FALSE leaves nothing
// behind undestroyed.
EGLBoolean(eglDestroyContext)(EGLDisplay dpy, EGLContext ctx)
{
    using Entry = EGLBoolean (*)(EGLDisplay dpy, EGLContext ctx);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kEgl, "eglDestroyContext"));
    return entry != nullptr ? entry(dpy, ctx) : EGL_FALSE;
}

EGLBoolean(eglDestroySurface)(EGLDisplay dpy, EGLSurface surface)
{
    using Entry = EGLBoolean (*)(EGLDisplay dpy, EGLSurface surface);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kEgl, "eglDestroySurface"));
    return entry != nullptr ? entry(dpy, surface) : EGL_FALSE;
}

// On EGL_FALSE from a missing entry, value keeps what the caller put there; a default set before
// the call therefore stands.
EGLBoolean(eglGetConfigAttrib)(EGLDisplay dpy, EGLConfig config, EGLint attribute, EGLint* value)
{
    using Entry = EGLBoolean (*)(EGLDisplay dpy, EGLConfig config, EGLint attribute, EGLint * value);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kEgl, "eglGetConfigAttrib"));
    return entry != nullptr ? entry(dpy, config, attribute, value) : EGL_FALSE;
}

// EGL_NO_CONTEXT is the ordinary answer when the thread has no current context, so code that
// compares contexts needs no special case for a missing library.
EGLContext(eglGetCurrentContext)()
{
    using Entry = EGLContext (*)();
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kEgl, "eglGetCurrentContext"));
    return entry != nullptr ? entry() : EGL_NO_CONTEXT;
}

// Likewise the ordinary answer of a thread without a current surface, whichever of the draw and
// read surfaces was asked for.
EGLSurface(eglGetCurrentSurface)(EGLint readdraw)
{
    using Entry = EGLSurface (*)(EGLint readdraw);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kEgl, "eglGetCurrentSurface"));
    return entry != nullptr ? entry(readdraw) : EGL_NO_SURFACE;
}

// Used by Load for the OpenGL 2.0 entries as well as by outside callers. The returned type is only
// a generic function pointer: the caller has to cast it to the real signature before calling it.
__eglMustCastToProperFunctionPointerType(eglGetProcAddress)(const char* procname)
{
    using Entry = __eglMustCastToProperFunctionPointerType (*)(const char* procname);
    // Has to be found with dlsym and not with Load, since Load calls this function and the
    // static's initialisation would enter itself again.
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kEgl, "eglGetProcAddress"));
    return entry != nullptr ? entry(procname) : nullptr;
}

// EGL_FALSE is the first sign of a missing libEGL for a caller that initialises a display; major
// and minor are then left unwritten.
EGLBoolean(eglInitialize)(EGLDisplay dpy, EGLint* major, EGLint* minor)
{
    using Entry = EGLBoolean (*)(EGLDisplay dpy, EGLint * major, EGLint * minor);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kEgl, "eglInitialize"));
    return entry != nullptr ? entry(dpy, major, minor) : EGL_FALSE;
}

// The same entry binds a context and, given no surfaces and no context, releases it. With
// EGL_FALSE from a missing entry the thread's current context is unchanged.
EGLBoolean(eglMakeCurrent)(EGLDisplay dpy, EGLSurface draw, EGLSurface read, EGLContext ctx)
{
    using Entry = EGLBoolean (*)(EGLDisplay dpy, EGLSurface draw, EGLSurface read, EGLContext ctx);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kEgl, "eglMakeCurrent"));
    return entry != nullptr ? entry(dpy, draw, read, ctx) : EGL_FALSE;
}

// Null is also EGL's own error value here, so a caller that searches the string, for an extension
// say, has to test it first.
const char*(eglQueryString)(EGLDisplay dpy, EGLint name)
{
    using Entry = const char* (*)(EGLDisplay dpy, EGLint name);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kEgl, "eglQueryString"));
    return entry != nullptr ? entry(dpy, name) : nullptr;
}

EGLBoolean(eglReleaseThread)()
{
    using Entry = EGLBoolean (*)();
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kEgl, "eglReleaseThread"));
    return entry != nullptr ? entry() : EGL_FALSE;
}

// Without the entry this returns at once instead of waiting for a vertical blank, so a loop paced
// only by the swap would spin.
EGLBoolean(eglSwapBuffers)(EGLDisplay dpy, EGLSurface surface)
{
    using Entry = EGLBoolean (*)(EGLDisplay dpy, EGLSurface surface);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kEgl, "eglSwapBuffers"));
    return entry != nullptr ? entry(dpy, surface) : EGL_FALSE;
}

// Acts on the surface current on the calling thread, so it belongs after eglMakeCurrent. EGL_FALSE
// tells the caller that swaps may not wait.
EGLBoolean(eglSwapInterval)(EGLDisplay dpy, EGLint interval)
{
    using Entry = EGLBoolean (*)(EGLDisplay dpy, EGLint interval);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kEgl, "eglSwapInterval"));
    return entry != nullptr ? entry(dpy, interval) : EGL_FALSE;
}

// The void GL entries have no result to fail with: a missing entry makes the call do nothing and
// sets no GL error. A caller learns of the failure from the EGL results, or from null out of
// glGetString.
void(glBegin)(GLenum mode)
{
    using Entry = void (*)(GLenum mode);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glBegin"));
    if (entry != nullptr)
        entry(mode);
}

void(glBindTexture)(GLenum target, GLuint texture)
{
    using Entry = void (*)(GLenum target, GLuint texture);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glBindTexture"));
    if (entry != nullptr)
        entry(target, texture);
}

void(glBlendFunc)(GLenum sfactor, GLenum dfactor)
{
    using Entry = void (*)(GLenum sfactor, GLenum dfactor);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glBlendFunc"));
    if (entry != nullptr)
        entry(sfactor, dfactor);
}

void(glClear)(GLbitfield mask)
{
    using Entry = void (*)(GLbitfield mask);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glClear"));
    if (entry != nullptr)
        entry(mask);
}

void(glClearColor)(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha)
{
    using Entry = void (*)(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glClearColor"));
    if (entry != nullptr)
        entry(red, green, blue, alpha);
}

void(glColor4f)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    using Entry = void (*)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glColor4f"));
    if (entry != nullptr)
        entry(red, green, blue, alpha);
}

void(glColor4ub)(GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha)
{
    using Entry = void (*)(GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glColor4ub"));
    if (entry != nullptr)
        entry(red, green, blue, alpha);
}

// The names are passed on as they are; GL ignores 0 and names it does not know, so an array that
// glGenTextures left at zero does no harm here.
void(glDeleteTextures)(GLsizei n, const GLuint* textures)
{
    using Entry = void (*)(GLsizei n, const GLuint* textures);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glDeleteTextures"));
    if (entry != nullptr)
        entry(n, textures);
}

void(glDisable)(GLenum cap)
{
    using Entry = void (*)(GLenum cap);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glDisable"));
    if (entry != nullptr)
        entry(cap);
}

void(glDisableClientState)(GLenum cap)
{
    using Entry = void (*)(GLenum cap);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glDisableClientState"));
    if (entry != nullptr)
        entry(cap);
}

// The meaning of indices depends on GL state: a byte offset while an element array buffer is
// bound, otherwise an address in client memory. It is forwarded untouched, so this function must
// not test it for null, which is a valid offset of 0.
void(glDrawElements)(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices)
{
    using Entry = void (*)(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glDrawElements"));
    if (entry != nullptr)
        entry(mode, count, type, indices);
}

void(glEnable)(GLenum cap)
{
    using Entry = void (*)(GLenum cap);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glEnable"));
    if (entry != nullptr)
        entry(cap);
}

void(glEnableClientState)(GLenum cap)
{
    using Entry = void (*)(GLenum cap);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glEnableClientState"));
    if (entry != nullptr)
        entry(cap);
}

// Closes what glBegin opened. When the library is missing both do nothing, so the pair stays
// balanced.
void(glEnd)()
{
    using Entry = void (*)();
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glEnd"));
    if (entry != nullptr)
        entry();
}

// Without the entry the array is not written. A caller that starts it at 0 can then tell that no
// texture was made.
void(glGenTextures)(GLsizei n, GLuint* textures)
{
    using Entry = void (*)(GLsizei n, GLuint * textures);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glGenTextures"));
    if (entry != nullptr)
        entry(n, textures);
}

// data keeps the caller's value when the entry is missing, and GL also leaves it alone for a name
// it rejects, so it should be initialised before the call.
void(glGetIntegerv)(GLenum name, GLint* data)
{
    using Entry = void (*)(GLenum name, GLint* data);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glGetIntegerv"));
    if (entry != nullptr)
        entry(name, data);
}

// Null without the library and, from common drivers, without a current context. glewInit relies on
// this to tell that there is no version to read.
const GLubyte*(glGetString)(GLenum name)
{
    using Entry = const GLubyte* (*)(GLenum name);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glGetString"));
    return entry != nullptr ? entry(name) : nullptr;
}

void(glLineWidth)(GLfloat width)
{
    using Entry = void (*)(GLfloat width);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glLineWidth"));
    if (entry != nullptr)
        entry(width);
}

void(glLoadIdentity)()
{
    using Entry = void (*)();
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glLoadIdentity"));
    if (entry != nullptr)
        entry();
}

// Selects the stack that the matrix calls in this file work on, gluLookAt and gluPerspective
// included, so it comes before them.
void(glMatrixMode)(GLenum mode)
{
    using Entry = void (*)(GLenum mode);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glMatrixMode"));
    if (entry != nullptr)
        entry(mode);
}

// Multiplies the current matrix instead of replacing it, so a caller that wants only this
// projection calls glLoadIdentity first.
void(glOrtho)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val, GLdouble far_val)
{
    using Entry =
        void (*)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val, GLdouble far_val);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glOrtho"));
    if (entry != nullptr)
        entry(left, right, bottom, top, near_val, far_val);
}

// Sets the row alignment and length that later glTexImage2D, glTexSubImage2D and glReadPixels
// calls use to walk client memory. The setting stays with the context until it is changed.
void(glPixelStorei)(GLenum pname, GLint param)
{
    using Entry = void (*)(GLenum pname, GLint param);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glPixelStorei"));
    if (entry != nullptr)
        entry(pname, param);
}

void(glPopMatrix)()
{
    using Entry = void (*)();
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glPopMatrix"));
    if (entry != nullptr)
        entry();
}

// Each push needs a glPopMatrix on the same stack, with the same matrix mode selected; the
// forwarding keeps no count of them.
void(glPushMatrix)()
{
    using Entry = void (*)();
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glPushMatrix"));
    if (entry != nullptr)
        entry();
}

// The pixels are left unwritten when the entry is missing, so the caller's buffer has to hold
// defined contents beforehand if it is used regardless.
void(glReadPixels)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels)
{
    using Entry =
        void (*)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid * pixels);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glReadPixels"));
    if (entry != nullptr)
        entry(x, y, width, height, format, type, pixels);
}

// Only the address or offset is recorded here; the data is read when something is drawn. Client
// memory passed as ptr therefore has to live until then.
void(glTexCoordPointer)(GLint size, GLenum type, GLsizei stride, const GLvoid* ptr)
{
    using Entry = void (*)(GLint size, GLenum type, GLsizei stride, const GLvoid* ptr);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glTexCoordPointer"));
    if (entry != nullptr)
        entry(size, type, stride, ptr);
}

// Null pixels are valid and reserve storage without filling it, for glTexSubImage2D to write
// later, so null is forwarded and not treated as an error.
void(glTexImage2D)(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                   GLenum format, GLenum type, const GLvoid* pixels)
{
    using Entry = void (*)(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                           GLint border, GLenum format, GLenum type, const GLvoid* pixels);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glTexImage2D"));
    if (entry != nullptr)
        entry(target, level, internalFormat, width, height, border, format, type, pixels);
}

void(glTexParameteri)(GLenum target, GLenum pname, GLint param)
{
    using Entry = void (*)(GLenum target, GLenum pname, GLint param);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glTexParameteri"));
    if (entry != nullptr)
        entry(target, pname, param);
}

// Writes into storage that glTexImage2D made before; the offsets plus the sizes have to stay
// within that level.
void(glTexSubImage2D)(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                      GLenum format, GLenum type, const GLvoid* pixels)
{
    using Entry = void (*)(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                           GLenum format, GLenum type, const GLvoid* pixels);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glTexSubImage2D"));
    if (entry != nullptr)
        entry(target, level, xoffset, yoffset, width, height, format, type, pixels);
}

void(glTranslatef)(GLfloat x, GLfloat y, GLfloat z)
{
    using Entry = void (*)(GLfloat x, GLfloat y, GLfloat z);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glTranslatef"));
    if (entry != nullptr)
        entry(x, y, z);
}

void(glVertex2f)(GLfloat x, GLfloat y)
{
    using Entry = void (*)(GLfloat x, GLfloat y);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glVertex2f"));
    if (entry != nullptr)
        entry(x, y);
}

// As with glTexCoordPointer, a buffer bound at the time of this call turns ptr into an offset into
// it, so the order of glBindBuffer and this call matters.
void(glVertexPointer)(GLint size, GLenum type, GLsizei stride, const GLvoid* ptr)
{
    using Entry = void (*)(GLint size, GLenum type, GLsizei stride, const GLvoid* ptr);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glVertexPointer"));
    if (entry != nullptr)
        entry(size, type, stride, ptr);
}

void(glViewport)(GLint x, GLint y, GLsizei width, GLsizei height)
{
    using Entry = void (*)(GLint x, GLint y, GLsizei width, GLsizei height);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGl, "glViewport"));
    if (entry != nullptr)
        entry(x, y, width, height);
}

// Comes from libGLU, which can be missing while GL is there: the current matrix then stays as it
// was and drawing goes on with it.
void(gluLookAt)(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY, GLdouble centerZ,
                GLdouble upX, GLdouble upY, GLdouble upZ)
{
    using Entry = void (*)(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
                           GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGlu, "gluLookAt"));
    if (entry != nullptr)
        entry(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ);
}

// Multiplies the current matrix as glOrtho does, and likewise leaves it alone when libGLU is
// missing.
void(gluPerspective)(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    using Entry = void (*)(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);
    static const auto entry = reinterpret_cast<Entry>(Resolve(Library::kGlu, "gluPerspective"));
    if (entry != nullptr)
        entry(fovy, aspect, zNear, zFar);
}

// GLEW's variables that the overlay reads, and its initialisation as far as they go: the entries
// of OpenGL 2.0 that the overlay's shaders and buffers take, from the current context.
GLboolean glewExperimental = GL_FALSE;
// The header's GLEW_VERSION_2_0 macro reads this variable, so the name has to stay as it is. It is
// false until glewInit has found both the version and all the entries.
GLboolean __GLEW_VERSION_2_0 = GL_FALSE;
// The header turns glAttachShader into a call through this pointer, and so on for the variables
// below, which is why they need GLEW's exact names and types. They are null until glewInit fills
// them, and a call before that jumps to address 0. There is one set for the process, without a
// lock: another glewInit overwrites it, so it must not run while a different thread draws through
// the pointers.
PFNGLATTACHSHADERPROC __glewAttachShader = nullptr;
PFNGLBINDBUFFERPROC __glewBindBuffer = nullptr;
PFNGLBUFFERDATAPROC __glewBufferData = nullptr;
PFNGLBUFFERSUBDATAPROC __glewBufferSubData = nullptr;
PFNGLCOMPILESHADERPROC __glewCompileShader = nullptr;
PFNGLCREATEPROGRAMPROC __glewCreateProgram = nullptr;
PFNGLCREATESHADERPROC __glewCreateShader = nullptr;
PFNGLDELETEBUFFERSPROC __glewDeleteBuffers = nullptr;
PFNGLDELETEPROGRAMPROC __glewDeleteProgram = nullptr;
PFNGLDELETESHADERPROC __glewDeleteShader = nullptr;
PFNGLDISABLEVERTEXATTRIBARRAYPROC __glewDisableVertexAttribArray = nullptr;
PFNGLENABLEVERTEXATTRIBARRAYPROC __glewEnableVertexAttribArray = nullptr;
PFNGLGENBUFFERSPROC __glewGenBuffers = nullptr;
PFNGLGETATTRIBLOCATIONPROC __glewGetAttribLocation = nullptr;
PFNGLGETPROGRAMIVPROC __glewGetProgramiv = nullptr;
PFNGLGETSHADERIVPROC __glewGetShaderiv = nullptr;
PFNGLGETUNIFORMLOCATIONPROC __glewGetUniformLocation = nullptr;
PFNGLLINKPROGRAMPROC __glewLinkProgram = nullptr;
PFNGLSHADERSOURCEPROC __glewShaderSource = nullptr;
PFNGLUNIFORM1IPROC __glewUniform1i = nullptr;
PFNGLUNIFORM2FPROC __glewUniform2f = nullptr;
PFNGLUSEPROGRAMPROC __glewUseProgram = nullptr;
PFNGLVERTEXATTRIBPOINTERPROC __glewVertexAttribPointer = nullptr;

// Needs a current context on the calling thread. GLEW_OK means only that a version could be read;
// whether the shader and buffer entries can be used is told by __GLEW_VERSION_2_0, which a caller
// has to test as well.
GLenum(glewInit)()
{
    const GLubyte* version = glGetString(GL_VERSION);
    // Leaves before anything is written, so the variables keep their earlier values: null and
    // false if no call has succeeded yet.
    if (version == nullptr)
        return GLEW_ERROR_NO_GL_VERSION;
    int major = 0;
    // Reads the leading digits only: "4.6.0" gives 4, and "10.1" gives 10 * 1 + 0 = 10. A string
    // that starts with a letter, as OpenGL ES versions do, leaves major at 0 and so fails the
    // version test below. The terminating zero is no digit and ends the loop.
    for (const GLubyte* c = version; std::isdigit(*c); ++c)
        major = 10 * major + (*c - '0');
    bool all = true;
    // Load stands to the left of && so that it runs even after an earlier failure. The other way
    // round, the first missing entry would skip the rest and leave their pointers from an earlier
    // call in place.
    all = Load(__glewAttachShader, "glAttachShader") && all;
    all = Load(__glewBindBuffer, "glBindBuffer") && all;
    all = Load(__glewBufferData, "glBufferData") && all;
    all = Load(__glewBufferSubData, "glBufferSubData") && all;
    all = Load(__glewCompileShader, "glCompileShader") && all;
    all = Load(__glewCreateProgram, "glCreateProgram") && all;
    all = Load(__glewCreateShader, "glCreateShader") && all;
    all = Load(__glewDeleteBuffers, "glDeleteBuffers") && all;
    all = Load(__glewDeleteProgram, "glDeleteProgram") && all;
    all = Load(__glewDeleteShader, "glDeleteShader") && all;
    all = Load(__glewDisableVertexAttribArray, "glDisableVertexAttribArray") && all;
    all = Load(__glewEnableVertexAttribArray, "glEnableVertexAttribArray") && all;
    all = Load(__glewGenBuffers, "glGenBuffers") && all;
    all = Load(__glewGetAttribLocation, "glGetAttribLocation") && all;
    all = Load(__glewGetProgramiv, "glGetProgramiv") && all;
    all = Load(__glewGetShaderiv, "glGetShaderiv") && all;
    all = Load(__glewGetUniformLocation, "glGetUniformLocation") && all;
    all = Load(__glewLinkProgram, "glLinkProgram") && all;
    all = Load(__glewShaderSource, "glShaderSource") && all;
    all = Load(__glewUniform1i, "glUniform1i") && all;
    all = Load(__glewUniform2f, "glUniform2f") && all;
    all = Load(__glewUseProgram, "glUseProgram") && all;
    all = Load(__glewVertexAttribPointer, "glVertexAttribPointer") && all;
    // Both conditions count: version 1.4 with every pointer found gives false, and so does version
    // 4.6 with one pointer missing. The conditional operator binds last, so it applies to the
    // whole of major >= 2 && all.
    __GLEW_VERSION_2_0 = major >= 2 && all ? GL_TRUE : GL_FALSE;
    return GLEW_OK;
}

}  // extern "C"
