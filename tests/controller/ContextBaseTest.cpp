#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "controller/ContextBase.h"

namespace {

using Context::ContextBase;
using Util::Dictionary;
using Util::Value;

// A token pointer whose life the test can watch: the context only shares it, never reads it.
std::shared_ptr<UI::CanvasUICodeToken> WatchedToken(const std::shared_ptr<int>& owner)
{
    return std::shared_ptr<UI::CanvasUICodeToken>(owner, nullptr);
}

class RestoringContext : public ContextBase {
public:
    using ContextBase::ContextBase;

    Dictionary restored;
    Dictionary GetState() override { return restored; }
    void SetState(Dictionary state) override { restored = std::move(state); }
};

TEST(ContextBaseTest, ABareContextKeepsNoState)
{
    ContextBase context(nullptr);
    const Dictionary state{{"Global UI", Value(Dictionary{{"PluginWidth", Value(720.0f)}})}};
    context.SetState(state);
    context.SetDefaultState(state);
    EXPECT_TRUE(context.GetState().empty());
    EXPECT_TRUE(context.GetDefaultState().empty());
}

TEST(ContextBaseTest, OneSetStateOverrideServesBothRestores)
{
    RestoringContext context(nullptr);
    const Dictionary state{{"Params", Value(Dictionary{{"Currently Visible Panel", Value(uint32_t{3})}})}};
    ContextBase& base = context;
    base.SetDefaultState(state);
    EXPECT_EQ(context.GetState(), state);
    EXPECT_EQ(state.size(), 1u) << "the caller's dictionary is left as it was";
}

TEST(ContextBaseTest, DestructionDeletesTheOwnedObjectBeforeReleasingTheToken)
{
    struct Watched : Object {
        std::weak_ptr<int> token;
        bool& tokenHeldAtDeletion;
        Watched(std::weak_ptr<int> t, bool& held) : Object("Owned"), token(std::move(t)), tokenHeldAtDeletion(held) {}
        ~Watched() override { tokenHeldAtDeletion = !token.expired(); }
    };
    struct Owning : ContextBase {
        Owning(std::shared_ptr<UI::CanvasUICodeToken> token, std::unique_ptr<Object> owned)
            : ContextBase(std::move(token))
        {
            SetOwnedObject(std::move(owned));
        }
    };

    auto owner = std::make_shared<int>(0);
    std::weak_ptr<int> watch = owner;
    bool tokenHeldAtDeletion = false;
    auto context = std::make_unique<Owning>(WatchedToken(owner), std::make_unique<Watched>(watch, tokenHeldAtDeletion));
    owner.reset();
    EXPECT_FALSE(watch.expired()) << "the context holds the token for its whole life";
    context.reset();
    EXPECT_TRUE(tokenHeldAtDeletion);
    EXPECT_TRUE(watch.expired());
}

}  // namespace
