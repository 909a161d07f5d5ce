#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace DSP {

// [any-thread, not the processing one] The set-up table that `make` computes for `key`, computed
// on the process's first ask and shared by every later one: tables that only their sizes decide
// (windows, ramps, level steps) come out the same for every instance, and computing them again
// was much of an instance's start-up. Each call site (each `make` type) keeps tables of its own,
// for the library's life; a site's keys must stay few (sizes and kinds, not free values).
template <typename Table, typename Key, typename Make>
std::shared_ptr<const Table> SharedTable(const Key& key, Make make)
{
    static std::mutex mutex;
    static std::map<Key, std::shared_ptr<const Table>> tables;
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = tables.find(key);
    if (found == tables.end())
        found = tables.emplace(key, std::make_shared<const Table>(make())).first;
    return found->second;
}

}  // namespace DSP
