/*
 * Checks how a window hands an accessible object to a client. LresultFromObject turns an object
 * into a cookie that holds a reference, and ObjectFromLresult redeems it;
 * AccessibleObjectFromWindow covers the whole path by way of the window procedure, and falls back
 * on a default object when the procedure serves none. The tests steer the procedure through the
 * shared served pointer and follow ownership by reference counts. The last test covers the
 * recorders of window events, which nest.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win/Accessibility.h"
#include "platform/win/Com.h"
#include "platform/win/Window.h"

namespace Win {
namespace {

// A window whose procedure answers WM_GETOBJECT for OBJID_CLIENT with the test's object.
IUnknown* served = nullptr;
LRESULT ServingProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Object ids are negative 32-bit numbers, so lParam is narrowed before the comparison; its
    // upper half then does not matter. With nothing served, the message goes on to the default
    // procedure.
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT && served != nullptr)
        return LresultFromObject(IID_IUnknown, wParam, served);
    return DefWindowProcW(window, message, wParam, lParam);
}

class AccessibleObjectFromWindowTest : public ::testing::Test {
protected:
    AccessibleObjectFromWindowTest()
    {
        // The class must exist before the window is created. A fixture is built for each test, so
        // this call is repeated within one run.
        EnsureWindowClass("QxAccessibleServing", &ServingProc);
        // The title and the rectangle are what the default object is later expected to report.
        window_ = CreateWindowExW(0, "QxAccessibleServing", u"Pellux Editor", WS_POPUP | WS_VISIBLE, 100, 50, 400, 300,
                                  nullptr, nullptr, nullptr);
    }
    ~AccessibleObjectFromWindowTest() override
    {
        // The pointer owns nothing, and a test may already have released the object. It is cleared
        // before the window goes, so that neither messages during destruction nor the next test
        // can reach it.
        served = nullptr;
        DestroyWindow(window_);
    }

    // A new default object of the window, with one reference.
    IAccessible* Standard()
    {
        void* object = nullptr;
        EXPECT_EQ(CreateStdAccessibleObject(window_, OBJID_CLIENT, IID_IAccessible, &object), S_OK);
        return static_cast<IAccessible*>(object);
    }
    static ULONG Count(IUnknown* object)
    {
        // Release returns the count that remains, so a matched pair reads it without changing it.
        // The caller must hold a reference, or the pair itself would end the object.
        object->AddRef();
        return object->Release();
    }

    HWND window_ = nullptr;
};

// An id that the objects in these tests do not implement, for the E_NOINTERFACE paths.
constexpr IID kNoSuchInterface{0x1, 0, 0, {}};

TEST_F(AccessibleObjectFromWindowTest, ACookieIsRedeemedOnceAndKeepsOneReferenceUntilThen)
{
    IAccessible* object = Standard();
    const LRESULT cookie = LresultFromObject(IID_IUnknown, 0, object);
    // Failures come back through the same LRESULT as negative HRESULT values, so only a positive
    // number is a cookie.
    ASSERT_GT(cookie, 0);
    EXPECT_EQ(Count(object), 2u) << "the waiting cookie holds one";
    EXPECT_EQ(CountPendingAccessibleObjects(), 1u);

    void* redeemed = nullptr;
    // The cookie was made for IUnknown but is redeemed for IAccessible: the client's interface is
    // asked for at this point.
    ASSERT_EQ(ObjectFromLresult(cookie, IID_IAccessible, 0, &redeemed), S_OK);
    EXPECT_EQ(redeemed, object);
    EXPECT_EQ(Count(object), 2u) << "moved to the client";
    EXPECT_EQ(CountPendingAccessibleObjects(), 0u);
    EXPECT_EQ(ObjectFromLresult(cookie, IID_IAccessible, 0, &redeemed), E_INVALIDARG) << "only once";
    EXPECT_EQ(redeemed, nullptr);
    // The failed second redemption has set redeemed to null, so the client's reference is dropped
    // through object; the next Release drops the test's own and must end the object.
    object->Release();
    EXPECT_EQ(object->Release(), 0u);
}

TEST_F(AccessibleObjectFromWindowTest, FailedHandOversAnswerResultsAndKeepNothing)
{
    IAccessible* object = Standard();
    // The HRESULT is returned in place of a cookie. The counts below show that a refused object
    // gains no reference and leaves nothing pending.
    EXPECT_EQ(LresultFromObject(IID_IUnknown, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(LresultFromObject(kNoSuchInterface, 0, object), E_NOINTERFACE);
    EXPECT_EQ(Count(object), 1u);
    EXPECT_EQ(CountPendingAccessibleObjects(), 0u);
    EXPECT_EQ(ObjectFromLresult(12345678, IID_IUnknown, 0, nullptr), E_INVALIDARG);

    // A client asking for an interface the object lacks still takes the cookie's reference away.
    const LRESULT cookie = LresultFromObject(IID_IUnknown, 0, object);
    void* wrong = nullptr;
    EXPECT_EQ(ObjectFromLresult(cookie, kNoSuchInterface, 0, &wrong), E_NOINTERFACE);
    EXPECT_EQ(wrong, nullptr);
    EXPECT_EQ(Count(object), 1u);
    EXPECT_EQ(object->Release(), 0u);
}

TEST_F(AccessibleObjectFromWindowTest, TheWindowsOwnObjectComesThroughItsProcedure)
{
    IAccessible* object = Standard();
    served = object;
    void* answer = nullptr;
    // The call has to send the message, receive the cookie and redeem it, so nothing may be
    // pending afterwards.
    ASSERT_EQ(AccessibleObjectFromWindow(window_, OBJID_CLIENT, IID_IUnknown, &answer), S_OK);
    EXPECT_EQ(answer, static_cast<IUnknown*>(object));
    EXPECT_EQ(CountPendingAccessibleObjects(), 0u);
    // Two references exist here, the client's and the test's; the count reaches zero only after
    // both are released.
    static_cast<IUnknown*>(answer)->Release();
    EXPECT_EQ(object->Release(), 0u);
}

TEST_F(AccessibleObjectFromWindowTest, AWindowThatAnswersNothingGetsTheSystemsObject)
{
    struct Case {
        LONG objectId;
        LONG role;
    };
    // The served pointer is null in this test, so both ids end in the default objects, which
    // differ in role but share name and place.
    for (const Case c : {Case{OBJID_WINDOW, ROLE_SYSTEM_WINDOW}, Case{OBJID_CLIENT, ROLE_SYSTEM_CLIENT}}) {
        SCOPED_TRACE(c.objectId);
        void* answer = nullptr;
        ASSERT_EQ(AccessibleObjectFromWindow(window_, c.objectId, IID_IAccessible, &answer), S_OK);
        auto* object = static_cast<IAccessible*>(answer);
        VARIANT self;
        self.vt = VT_I4;
        // This child id means the object itself, not one of its children.
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        ASSERT_EQ(object->get_accName(self, &name), S_OK);
        EXPECT_EQ(std::u16string(name), u"Pellux Editor");
        SysFreeString(name);
        VARIANT role;
        ASSERT_EQ(object->get_accRole(self, &role), S_OK);
        EXPECT_EQ(role.vt, VT_I4);
        EXPECT_EQ(role.lVal, c.role);
        LONG left = 0, top = 0, width = 0, height = 0;
        ASSERT_EQ(object->accLocation(&left, &top, &width, &height, self), S_OK);
        // One rectangle fits both rows because a popup without border or caption has a client area
        // as large as the window.
        EXPECT_EQ(std::vector<LONG>({left, top, width, height}), std::vector<LONG>({100, 50, 400, 300}));
        // A fresh VARIANT stands in for a child id of another type than VT_I4, which must be
        // refused.
        VARIANT notI4;
        EXPECT_EQ(object->get_accRole(notI4, &role), E_INVALIDARG);
        EXPECT_EQ(object->Release(), 0u);
    }
}

TEST_F(AccessibleObjectFromWindowTest, BadRequestsFail)
{
    // The pointer starts as non-null so that the check for null below proves that the failing call
    // cleared it.
    void* answer = reinterpret_cast<void*>(1);
    EXPECT_EQ(AccessibleObjectFromWindow(window_, OBJID_CLIENT, IID_IAccessible, nullptr), E_INVALIDARG);
    EXPECT_EQ(AccessibleObjectFromWindow(window_, -3, IID_IAccessible, &answer), E_INVALIDARG)
        << "no default object for other ids";
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(AccessibleObjectFromWindow(reinterpret_cast<HWND>(0x1234), OBJID_WINDOW, IID_IAccessible, &answer),
              E_FAIL);
    // IAccessible derives from IDispatch, so the default object answers this id too, with a
    // reference the test must give back.
    EXPECT_EQ(AccessibleObjectFromWindow(window_, OBJID_WINDOW, IID_IDispatch, &answer), S_OK);
    static_cast<IDispatch*>(answer)->Release();
    EXPECT_EQ(AccessibleObjectFromWindow(window_, OBJID_WINDOW, kNoSuchInterface, &answer), E_NOINTERFACE);
}

TEST(WinEvents, TheLatestRecorderCollectsAndThePreviousOneResumes)
{
    // The child ids -8, -1, -2 and -3 serve as labels, so the lists below show which recorder
    // received which event.
    NotifyWinEvent(EVENT_OBJECT_FOCUS, nullptr, OBJID_CLIENT, -8) /* no recorder: dropped */;
    WinEventRecorder outer;
    NotifyWinEvent(EVENT_OBJECT_FOCUS, nullptr, OBJID_CLIENT, -1);
    {
        WinEventRecorder inner;
        NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, nullptr, OBJID_CLIENT, -2);
        EXPECT_EQ(inner.Events(), (std::vector<WinEvent>{{EVENT_OBJECT_VALUECHANGE, nullptr, OBJID_CLIENT, -2}}));
    }
    // The inner recorder has ended with its scope. The outer one keeps what it had and continues
    // with -3, but never sees -2.
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, nullptr, OBJID_CLIENT, -3);
    EXPECT_EQ(outer.Events(), (std::vector<WinEvent>{{EVENT_OBJECT_FOCUS, nullptr, OBJID_CLIENT, -1},
                                                     {EVENT_OBJECT_VALUECHANGE, nullptr, OBJID_CLIENT, -3}}));
    outer.Clear();
    EXPECT_TRUE(outer.Events().empty());
}

}  // namespace
}  // namespace Win
