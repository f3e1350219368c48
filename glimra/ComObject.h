// Move-only owner of one COM reference (Direct3D objects): released on destruction.
#pragma once
#ifdef _WIN32
#include <utility>

template <typename T>
class ComObject {
public:
    ComObject() = default;
    explicit ComObject(T* p) : p_(p) {}
    ComObject(ComObject&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ComObject& operator=(ComObject&& o) noexcept
    {
        if (this != &o)
            Reset(std::exchange(o.p_, nullptr));
        return *this;
    }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;
    ~ComObject() { Reset(); }

    // A second reference to p (AddRef), for objects the caller keeps too.
    static ComObject Share(T* p)
    {
        if (p)
            p->AddRef();
        return ComObject(p);
    }
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For out-parameters: releases what is held first.
    T** Out()
    {
        Reset();
        return &p_;
    }
    void Reset(T* p = nullptr)
    {
        if (p_)
            p_->Release();
        p_ = p;
    }

private:
    T* p_ = nullptr;
};
#endif
