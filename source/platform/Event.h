#pragma once
// An event with several listeners. A listener is registered through Listen() and stays while
// the returned TListener lives; it never outlives its event's owner by accident (a TListener of
// an event that is gone does nothing). Listeners are called in the order they were added; one
// removed during a call is not called any more, one added during a call is called from the
// next call on. Everything runs on the GUI thread.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace EventDetail {
struct TEntryBase
{
    bool Removed = false;
};
struct TListBase
{
    virtual ~TListBase() = default;
    virtual void Remove(const TEntryBase* entry) = 0;
};
} // namespace EventDetail

// Removes its handler from the event when it goes (or at Reset()).
class TListener
{
  public:
    TListener() = default;
    TListener(std::weak_ptr<EventDetail::TListBase> list, const EventDetail::TEntryBase* entry)
        : FList(std::move(list)), FEntry(entry)
    {
    }
    TListener(TListener&& other) noexcept
        : FList(std::move(other.FList)), FEntry(std::exchange(other.FEntry, nullptr))
    {
    }
    TListener& operator=(TListener&& other) noexcept
    {
        if (this != &other) {
            Reset();
            FList = std::move(other.FList);
            FEntry = std::exchange(other.FEntry, nullptr);
        }
        return *this;
    }
    TListener(const TListener&) = delete;
    TListener& operator=(const TListener&) = delete;
    ~TListener() { Reset(); }

    void Reset()
    {
        if (auto list = FList.lock(); list && FEntry)
            list->Remove(FEntry);
        FList.reset();
        FEntry = nullptr;
    }
    explicit operator bool() const { return FEntry && !FList.expired(); }

  private:
    std::weak_ptr<EventDetail::TListBase> FList;
    const EventDetail::TEntryBase* FEntry = nullptr;
};

template <class... Args> class TEvent
{
  public:
    using THandler = std::function<void(Args...)>;

    TEvent() = default;
    // An event belongs to its owner: a copy would share or lose its listeners.
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;

    [[nodiscard]] TListener Listen(THandler handler)
    {
        auto entry = std::make_shared<TEntry>();
        entry->Handler = std::move(handler);
        FList->Entries.push_back(entry);
        return TListener(FList, entry.get());
    }

    void operator()(Args... args) const
    {
        const auto list = FList; // a handler may end the event's owner
        list->Call(args...);
    }

    bool empty() const { return FList->Entries.empty(); }
    explicit operator bool() const { return !empty(); }
    bool operator==(std::nullptr_t) const { return empty(); }
    std::size_t size() const { return FList->Entries.size(); }

    // A plain handler that calls the listeners of the moment it is called (empty when nobody
    // listens now), for a lower layer that takes one function; it stays safe to call after the
    // event is gone.
    THandler AsHandler() const
    {
        if (empty())
            return nullptr;
        return [list = std::weak_ptr<TList>(FList)](Args... args) {
            if (auto l = list.lock())
                l->Call(args...);
        };
    }

  private:
    struct TEntry : EventDetail::TEntryBase
    {
        THandler Handler;
    };
    struct TList : EventDetail::TListBase
    {
        std::vector<std::shared_ptr<TEntry>> Entries;
        void Remove(const EventDetail::TEntryBase* entry) override
        {
            const auto it = std::find_if(Entries.begin(), Entries.end(),
                                         [entry](const auto& e) { return e.get() == entry; });
            if (it == Entries.end())
                return;
            (*it)->Removed = true;
            Entries.erase(it);
        }
        void Call(Args... args)
        {
            // A copy: a handler may add or remove listeners (its own too) while it runs.
            const auto entries = Entries;
            for (const auto& e : entries)
                if (!e->Removed && e->Handler)
                    e->Handler(args...);
        }
    };
    std::shared_ptr<TList> FList = std::make_shared<TList>();
};
