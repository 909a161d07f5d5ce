#include "platform/win/X11PresentDevice.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <utility>
#include <vector>

#include "platform/win/PresentScene.h"
#include "platform/win/X11Backend.h"

namespace Win {

namespace {

Display* DisplayOf(void* display)
{
    return static_cast<Display*>(display);
}

// Set by the trap while an attach is checked, under the display's lock.
bool attachRefused = false;

int TrapAttachError(Display*, XErrorEvent*)
{
    attachRefused = true;
    return 0;
}

// A shared-memory image and its segment, attached to the server. The scene keeps it while it is
// to be shown, so the texture may go first.
struct Segment {
    XImage* image = nullptr;
    XShmSegmentInfo info{};
    bool attached = false;
    WrittenParts written;

    Segment()
    {
        info.shmid = -1;
        info.shmaddr = nullptr;
    }
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;
    ~Segment()
    {
        if (attached) {
            // Without the backend (replaced meanwhile) the display is closed, and with it the
            // server's attachment.
            WithX11Display([&](void* display) {
                XShmDetach(DisplayOf(display), &info);
                XSync(DisplayOf(display), False);
            });
        }
        if (image != nullptr) {
            // The pixels are the segment's, not the image's.
            image->data = nullptr;
            XDestroyImage(image);
        }
        if (info.shmaddr != nullptr)
            shmdt(info.shmaddr);
    }

    int32_t Width() const { return image->width; }
    int32_t Height() const { return image->height; }
};

// [under the display's lock]
std::shared_ptr<Segment> MakeSegment(Display* display, int32_t width, int32_t height)
{
    const int screen = DefaultScreen(display);
    auto segment = std::make_shared<Segment>();
    segment->image =
        XShmCreateImage(display, DefaultVisual(display, screen), static_cast<unsigned>(DefaultDepth(display, screen)),
                        ZPixmap, nullptr, &segment->info, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (segment->image == nullptr)
        return nullptr;
    const size_t bytes = static_cast<size_t>(segment->image->bytes_per_line) * static_cast<size_t>(height);
    segment->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment->info.shmid < 0)
        return nullptr;
    void* address = shmat(segment->info.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(segment->info.shmid, IPC_RMID, nullptr);
        return nullptr;
    }
    segment->info.shmaddr = static_cast<char*>(address);
    segment->image->data = segment->info.shmaddr;
    segment->info.readOnly = False;
    // A server elsewhere cannot attach our memory: it answers with an error, not a status.
    attachRefused = false;
    const auto previous = XSetErrorHandler(&TrapAttachError);
    const Status attached = XShmAttach(display, &segment->info);
    XSync(display, False);
    XSetErrorHandler(previous);
    // The segment goes with its last attachment, the server's or ours, whatever ends first.
    shmctl(segment->info.shmid, IPC_RMID, nullptr);
    if (attached == 0 || attachRefused)
        return nullptr;
    segment->attached = true;
    return segment;
}

// BGRA in memory, byte for byte the texels the draw context copies in.
uint32_t FormatOf(const XImage& image)
{
    const bool bgra = image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xFF0000 &&
                      image.green_mask == 0xFF00 && image.blue_mask == 0xFF;
    return bgra ? D3DFMT_A8R8G8B8 : D3DFMT_UNKNOWN;
}

class X11Texture final : public PresentTexture {
public:
    explicit X11Texture(std::shared_ptr<Segment> segment) : segment_(std::move(segment)) {}

    std::optional<uint32_t> GetFormat() const override { return FormatOf(*segment_->image); }

    HRESULT LockRect(const RECT& rect, LockedRect& locked) override
    {
        if (locked_ || !IsLockable(rect, segment_->Width(), segment_->Height()))
            return D3DERR_INVALIDCALL;
        locked_ = true;
        segment_->written.Add(rect);
        const XImage& image = *segment_->image;
        locked.pitch = image.bytes_per_line;
        locked.bits = image.data + int64_t{rect.top} * image.bytes_per_line + int64_t{rect.left} * 4;
        return D3D_OK;
    }

    HRESULT UnlockRect() override { return std::exchange(locked_, false) ? D3D_OK : D3DERR_INVALIDCALL; }

    const std::shared_ptr<Segment>& Get() const { return segment_; }

private:
    std::shared_ptr<Segment> segment_;
    bool locked_ = false;
};

class X11VertexBuffer final : public PresentVertexBuffer {};

class X11Device final : public PresentDevice {
public:
    X11Device(HWND window, X11WindowId x) : window_(window), x_(x) { StoreClientSize(); }

    HRESULT TestCooperativeLevel() override
    {
        if (!IsWindow(window_) || X11WindowOf(window_) != x_)
            return D3DERR_DEVICELOST;
        RECT client;
        GetClientRect(window_, &client);
        return client.right == width_ && client.bottom == height_ ? D3D_OK : D3DERR_DEVICENOTRESET;
    }

    HRESULT Reset() override
    {
        if (!IsWindow(window_) || X11WindowOf(window_) != x_)
            return D3DERR_DEVICELOST;
        StoreClientSize();
        return D3D_OK;
    }

    std::unique_ptr<PresentVertexBuffer> CreateVertexBuffer(const Quad&) override
    {
        return std::make_unique<X11VertexBuffer>();
    }

    std::unique_ptr<PresentTexture> CreateTexture(int32_t width, int32_t height, uint32_t) override
    {
        if (width <= 0 || height <= 0)
            return nullptr;
        std::shared_ptr<Segment> segment;
        WithX11Display([&](void* display) { segment = MakeSegment(DisplayOf(display), width, height); });
        return segment != nullptr ? std::make_unique<X11Texture>(std::move(segment)) : nullptr;
    }

    HRESULT BeginScene() override { return scene_.Begin(); }
    HRESULT DrawQuad(const Matrix&, PresentTexture& texture, PresentVertexBuffer&) override
    {
        return scene_.Draw(static_cast<X11Texture&>(texture).Get());
    }
    HRESULT EndScene() override { return scene_.End(); }

    HRESULT Present() override
    {
        // A window that went, or one whose size is no longer the picture's, loses the device.
        if (TestCooperativeLevel() != D3D_OK)
            return D3DERR_DEVICELOST;
        if (scene_.Shown() == nullptr)
            return D3D_OK;
        const std::vector<RECT> parts = scene_.PartsToPut(width_, height_);
        const bool shown = WithX11Display([&](void* display) {
            Display* const d = DisplayOf(display);
            for (const RECT& part : parts)
                XShmPutImage(d, x_, DefaultGC(d, DefaultScreen(d)), scene_.Shown()->image, part.left, part.top,
                             part.left, part.top, static_cast<unsigned>(part.right - part.left),
                             static_cast<unsigned>(part.bottom - part.top), False);
            // The next lock writes the same rows: the server has read them once the round trip is
            // done.
            XSync(d, False);
        });
        return shown ? D3D_OK : D3DERR_DEVICELOST;
    }

private:
    void StoreClientSize()
    {
        RECT client;
        GetClientRect(window_, &client);
        width_ = client.right;
        height_ = client.bottom;
    }

    HWND window_;
    X11WindowId x_;
    // The client size the device was made or reset for: its back buffer's.
    int32_t width_ = 0;
    int32_t height_ = 0;
    PresentScene<Segment> scene_;
};

}  // namespace

std::unique_ptr<PresentDevice> CreateX11PresentDevice(HWND window)
{
    const X11WindowId x = X11WindowOf(window);
    if (x == 0)
        return nullptr;
    bool shared = false;
    WithX11Display([&](void* display) {
        // A server on another machine may have the extension and still refuse our memory: one
        // small segment tells, once per display, before this device takes the window.
        static Display* probed = nullptr;
        static bool attaches = false;
        if (probed != DisplayOf(display)) {
            probed = DisplayOf(display);
            attaches = XShmQueryExtension(probed) != 0 && MakeSegment(probed, 1, 1) != nullptr;
        }
        shared = attaches;
    });
    return shared ? std::make_unique<X11Device>(window, x) : nullptr;
}

}  // namespace Win
