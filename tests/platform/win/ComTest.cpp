/*
 * Checks the COM helpers: the smart pointer, the counted strings, the clearing of variants and the
 * creation of classes. A small object that reports its deletion through an integer of the test
 * makes the end of the last reference visible, for the pointer and the variant alike.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win/Com.h"

namespace Win {
namespace {

// An object that counts its own deletion, to see when the last reference goes.
class Counted final : public IUnknown {
public:
    // The integer is held by reference and written during the last Release, so it must outlive the
    // object.
    explicit Counted(int& deleted) : deleted_(deleted) {}
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown) {
            // The reference is added before the pointer is handed out, because the caller owns
            // what it receives and will release it.
            AddRef();
            *object = static_cast<IUnknown*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return count_.Add(); }
    ULONG Release() override
    {
        // The remaining count is kept in a local because the member no longer exists once the
        // object has deleted itself.
        const ULONG left = count_.Drop();
        if (left == 0) {
            ++deleted_;
            delete this;
        }
        return left;
    }

private:
    // A private destructor leaves Release as the way to end the object and keeps it off the stack,
    // where deleting itself would be an error.
    ~Counted() = default;
    ReferenceCount count_;
    int& deleted_;
};

TEST(ComPointer, HoldsOneReferenceAndReleasesItOnce)
{
    int deleted = 0;
    {
        // The pointer takes over the reference the object is born with. The copy makes two, the
        // move keeps two, resetting first leaves one, the query makes two again, and resetting
        // moved leaves the one that queried drops at the end of the scope.
        Util::COM_ptr<Counted> first(new Counted(deleted));
        Util::COM_ptr<Counted> copy = first;
        Util::COM_ptr<Counted> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(moved.Get(), first.Get());
        first.Reset();
        EXPECT_EQ(deleted, 0);
        // A query through the pointer hands out its own reference.
        Util::COM_ptr<IUnknown> queried;
        EXPECT_EQ(moved->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(queried.Receive())), S_OK);
        void* none = &deleted;
        EXPECT_EQ(moved->QueryInterface(IID_IDispatch, &none), E_NOINTERFACE);
        EXPECT_EQ(none, nullptr);
        moved.Reset();
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);
}

TEST(ComPointer, AddingReferenceLeavesTheCallersOwn)
{
    int deleted = 0;
    auto* object = new Counted(deleted);
    {
        // Unlike the constructor, this adds a reference: the count is two inside the scope and one
        // after it, which remains for the caller to release.
        auto shared = Util::COM_ptr<Counted>::AddingReference(object);
    }
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(deleted, 1);
}

TEST(ComStrings, KeepLengthAndTerminator)
{
    struct Case {
        // The text with a null in the middle shows that the length comes from the given count and
        // not from a search for the terminator.
        std::u16string text;
    } cases[] = {{u""}, {u"Gain"}, {std::u16string(u"a\0b", 3)}, {u"Жук"}};
    for (const auto& c : cases) {
        BSTR text = SysAllocStringLen(c.text.data(), static_cast<uint32_t>(c.text.size()));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(SysStringLen(text), c.text.size());
        EXPECT_EQ(std::u16string(text, SysStringLen(text)), c.text);
        EXPECT_EQ(text[c.text.size()], u'\0');
        SysFreeString(text);
    }
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    // Without a source the requested length is still allocated, here as three zero characters.
    BSTR blank = SysAllocStringLen(nullptr, 3);
    EXPECT_EQ(std::u16string(blank, 3), std::u16string(3, u'\0'));
    SysFreeString(blank);
}

TEST(ComVariants, ClearFreesWhatTheyHoldAndEmpties)
{
    int deleted = 0;
    VARIANT value;
    // The type tag decides how clearing treats the value: as an interface to release here, as a
    // string to free below. The variant takes over the object's only reference.
    value.vt = VT_UNKNOWN;
    value.punkVal = new Counted(deleted);
    EXPECT_EQ(VariantClear(&value), S_OK);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(value.vt, VT_EMPTY);

    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(u"Width");
    EXPECT_EQ(VariantClear(&value), S_OK);  // the sanitizers see the string freed
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(ComClasses, NothingIsRegistered)
{
    // Pointing the variable at itself gives it a non-null start, so the null below must come from
    // the failed call.
    void* object = &object;
    EXPECT_EQ(CoCreateInstance(CLSID{}, nullptr, 1, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
}

}  // namespace
}  // namespace Win
