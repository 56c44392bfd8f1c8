#pragma once

// One small COM object per callback the runtime makes: it answers IUnknown and its own
// interface, counts its references and hands each Invoke to a function.

#include <windows.h>

#include <atomic>
#include <functional>
#include <utility>

// COM objects are released through their own reference count, never deleted through an
// interface, and a virtual destructor would shift every published vtable slot.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace velmora::shell::webview2 {

template <class Interface, const IID& iid, class... Args>
class Handler final : public Interface {
  public:
    explicit Handler(std::function<HRESULT(Args...)> call) : call_(std::move(call)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID asked, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(asked, IID_IUnknown) || IsEqualIID(asked, iid)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return call_(args...); }

  private:
    std::function<HRESULT(Args...)> call_;
    std::atomic<ULONG> references_{1};
};

// A new handler owned by the caller's one reference; pass it on and Release it.
template <class Interface, const IID& iid, class... Args, class Call>
Interface* makeHandler(Call call) {
    return new Handler<Interface, iid, Args...>(std::function<HRESULT(Args...)>(std::move(call)));
}

}  // namespace velmora::shell::webview2

#pragma GCC diagnostic pop
