// Objects called late-bound by name, made from a table of named members. The wrapper, the
// desktop program and the plug-ins implement their automation classes with these: each member
// is a name, the kinds of call it answers and a handler that reads its arguments in their
// natural order (first argument first), writes by-reference arguments and the result, or
// fails with exception information.
#pragma once

#include "platform/com/oleauto.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct ITypeInfo;

namespace platform::com {

class DispatchCall {
  public:
    DispatchCall(WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                 UINT* argError)
        : flags_(flags), params_(params), result_(result), exception_(exception),
          argError_(argError) {}

    WORD Flags() const { return flags_; }
    // Positional arguments (a property put's value is not among them: see PutValue).
    UINT Count() const;
    // The i-th argument, first argument first; null when there is none.
    VARIANT* Arg(UINT i) const;
    // The new value of a property put; null for other calls.
    VARIANT* PutValue() const;

    // The i-th argument read as a value of that type (by-reference arguments read through);
    // DISP_E_PARAMNOTFOUND when missing, DISP_E_TYPEMISMATCH when it does not convert (the
    // argument's position is then reported to the caller).
    HRESULT GetI4(UINT i, LONG* out) const;
    HRESULT GetR8(UINT i, double* out) const;
    HRESULT GetBool(UINT i, bool* out) const;
    HRESULT GetString(UINT i, std::string* out) const;  // Windows-1252
    HRESULT GetDispatch(UINT i, IDispatch** out) const; // not AddRef'ed

    // Writes through a by-reference argument, converting to the type it refers to;
    // DISP_E_TYPEMISMATCH when the argument is not by reference or does not convert.
    HRESULT SetRef(UINT i, const VARIANT& value) const;
    HRESULT SetRefI4(UINT i, LONG value) const;
    HRESULT SetRefString(UINT i, std::string_view ansi) const;

    // The result (ignored when the caller asked for none). The object takes the value.
    void Return(VARIANT value) const;
    void ReturnI4(LONG value) const;
    void ReturnBool(bool value) const;
    void ReturnR8(double value) const;
    void ReturnString(std::string_view ansi) const;
    void ReturnDispatch(IDispatch* object) const; // AddRef'ed for the caller

    // Fills the exception information and returns DISP_E_EXCEPTION.
    HRESULT Fail(std::string_view source, std::string_view description, SCODE code = E_FAIL) const;

  private:
    HRESULT Read(UINT i, VARTYPE vt, VARIANT* out) const;
    WORD flags_;
    DISPPARAMS* params_;
    VARIANT* result_;
    EXCEPINFO* exception_;
    UINT* argError_;
};

using DispatchHandler = std::function<HRESULT(DispatchCall&)>;

struct DispatchMember {
    std::string name; // matched without regard to case
    WORD kinds;       // DISPATCH_METHOD | DISPATCH_PROPERTYGET | ...
    int minArgs = 0;  // positional arguments accepted
    int maxArgs = 0;
    DispatchHandler handler;
    DISPID id = DISPID_UNKNOWN; // its own DISPID; without one, its position plus one
};

// The objects and server locks of one server library, what its DllCanUnloadNow answers from.
// Objects made while a server's class factory creates an object count for that server;
// others count for the process.
struct ServerObjects {
    std::atomic<long> objects{0};
    std::atomic<long> locks{0};
};

// The members of a class with their indexes (names without regard to case, DISPIDs), the
// interface ids its objects answer besides IUnknown and IDispatch, and its type information:
// made once and shared by every object of the class.
class DispatchTable {
  public:
    explicit DispatchTable(std::vector<DispatchMember> members, std::vector<IID> interfaces = {},
                           ITypeInfo* typeInfo = nullptr);
    ~DispatchTable();
    DispatchTable(const DispatchTable&) = delete;
    DispatchTable& operator=(const DispatchTable&) = delete;

    void Add(DispatchMember member);
    const std::vector<DispatchMember>& Members() const { return members_; }
    const std::vector<IID>& Interfaces() const { return interfaces_; }
    ITypeInfo* TypeInfo() const { return typeInfo_; }
    // The member of a DISPID, null when none.
    const DispatchMember* Find(DISPID id) const;
    // The DISPID of a name (any letter case), DISPID_UNKNOWN when none: one hash look-up,
    // whatever the number of members.
    DISPID IdOf(const OLECHAR* name) const;

  private:
    std::vector<DispatchMember> members_;
    std::vector<IID> interfaces_;
    ITypeInfo* typeInfo_ = nullptr; // one reference held
    std::unordered_map<std::u16string, size_t> names_;
    std::unordered_map<DISPID, size_t> ids_;
};

// An IDispatch over a member table. Created with a reference count of 1; deleted when the last
// reference goes. It answers QueryInterface for IUnknown, IDispatch and the table's interface
// ids with Face(), and GetTypeInfo with the table's type information when there is one.
class DispatchObject : public IDispatch {
  public:
    explicit DispatchObject(std::vector<DispatchMember> members);
    explicit DispatchObject(std::shared_ptr<const DispatchTable> table);
    virtual ~DispatchObject();

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID locale, void** typeInfo) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                          DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

  protected:
    // Only for an object made from its own member list.
    void AddMember(DispatchMember member);
    // The interface pointer handed out: a class whose dual interface has a table of its own
    // answers that one.
    virtual IDispatch* Face() { return this; }

  private:
    std::atomic<ULONG> refs_{1};
    std::shared_ptr<DispatchTable> own_;
    std::shared_ptr<const DispatchTable> table_;
    ServerObjects* server_;
};

// A class factory that makes objects with a function (null when out of memory).
class ClassFactory : public IClassFactory {
  public:
    using Maker = IUnknown* (*)();
    // The factory and the objects it makes count for that server (the process's when null).
    explicit ClassFactory(Maker maker, ServerObjects* server = nullptr);
    virtual ~ClassFactory();
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
    HRESULT LockServer(BOOL lock) override;

  private:
    std::atomic<ULONG> refs_{1};
    Maker maker_;
    ServerObjects* server_;
};

// Objects and factories alive in the whole process.
long LiveObjects();

} // namespace platform::com
