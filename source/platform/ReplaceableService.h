#pragma once
// A service of the program that the GUI (or a test) replaces at run time: the message boxes,
// the wait boxes' platform, the access queue's prompts. Until it is replaced, and whenever it is
// replaced by nothing, the headless stand-in THeadless serves, so code below the GUI never
// finds the service missing and never blocks on a modal window.
#include <memory>
#include <utility>

template <class IService, class THeadless> class TReplaceableService
{
  public:
    static IService& Current() { return *slot(); }
    // Installs service (the headless stand-in for nullptr) and hands back the one it replaced.
    static std::unique_ptr<IService> Replace(std::unique_ptr<IService> service)
    {
        if (!service)
            service = std::make_unique<THeadless>();
        std::swap(slot(), service);
        return service;
    }

  private:
    static std::unique_ptr<IService>& slot()
    {
        static std::unique_ptr<IService> service = std::make_unique<THeadless>();
        return service;
    }
};
