// A supplier's order library that is an in-process automation server: its object
// "ordserver.Order" has GenerateOrder and ViewOrders, called by name with the call block's
// handle. GenerateOrder writes the order file the block names (information 2), read back
// through the engine's exports.
#include "platform/com/server.h"
#include "tests/fixtures_src/order_session.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using platform::com::DispatchCall;
using platform::com::DispatchObject;

using ordertest::HostFile;
using ordertest::Info;

class Order : public DispatchObject {
  public:
    Order()
        : DispatchObject({{"GenerateOrder", DISPATCH_METHOD, 1, 1,
                           [](DispatchCall& c) {
                               LONG block = 0;
                               HRESULT hr = c.GetI4(0, &block);
                               if (FAILED(hr)) return hr;
                               const int32_t session = A10011(block);
                               const std::string file = Info(session, 2);
                               const std::string supplier = Info(session, 6);
                               A10003(session); // ends with the call
                               FILE* f = file.empty() ? nullptr : std::fopen(HostFile(file).c_str(), "wb");
                               if (f) {
                                   std::fputs(("server order for " + supplier + "\r\n").c_str(), f);
                                   std::fclose(f);
                               }
                               c.ReturnI4(f ? 1 : 0);
                               return S_OK;
                           }},
                          {"ViewOrders", DISPATCH_METHOD, 1, 1, [](DispatchCall& c) {
                               c.ReturnI4(7);
                               return S_OK;
                           }}}) {}
};

IUnknown* MakeOrder() {
    return new Order();
}

const platform::com::ServerClass kClasses[] = {
    {"ordserver.Order",
     {0x6A1F3C20, 0x51B2, 0x4C0E, {0x9A, 0x11, 0x20, 0x7E, 0x3B, 0x44, 0x07, 0x01}},
     &MakeOrder},
};

} // namespace

ORVEX_COM_SERVER(kClasses)
