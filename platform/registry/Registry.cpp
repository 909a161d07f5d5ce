/*
 * Hands out the current user's store from one slot guarded by a mutex: a request that finds the
 * slot empty fills it with a file store, and replacing the store swaps only the shared pointer.
 */
#include "platform/registry/Registry.h"

#include <mutex>

#include "platform/registry/FileStore.h"

namespace Registry {

namespace {

std::mutex& CurrentUserMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Store>& CurrentUserSlot()
{
    static std::shared_ptr<Store> store;
    return store;
}

}  // namespace

std::shared_ptr<Store> CurrentUser()
{
    std::lock_guard lock(CurrentUserMutex());
    auto& store = CurrentUserSlot();
    if (!store)
        store = std::make_shared<FileStore>(FileStore::DefaultFolder());
    return store;
}

void SetCurrentUser(std::shared_ptr<Store> store)
{
    std::lock_guard lock(CurrentUserMutex());
    CurrentUserSlot() = std::move(store);
}

}  // namespace Registry
