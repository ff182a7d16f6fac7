#pragma once
// A system library that only some of a program's work needs (the PostgreSQL client for a store
// on a server, CUPS for printing), loaded the first time one of its functions is called rather
// than at start: a start that never uses it pays neither the time to load it nor the memory of
// it and of the libraries it brings (Kerberos, LDAP, TLS, Avahi).
//
// Each such library has one file of stand-ins (platform/registry/LibPq.cpp,
// platform/print/LibCups.cpp) that defines the functions the program calls with the library's
// own declarations, so callers include the library's header and call it as usual. A stand-in
// resolves its function once and calls it; when the library or the function cannot be loaded it
// returns what the library returns for a failed call, and the program reports the failure as it
// reports that one. Plain C++ (dlopen).
namespace lumo::program {

class LazyLibrary {
public:
    // soname: the library's file name with its major version ("libpq.so.5").
    explicit constexpr LazyLibrary(const char *soname) : soname_(soname) {}
    LazyLibrary(const LazyLibrary &) = delete;
    LazyLibrary &operator=(const LazyLibrary &) = delete;

    // The address of the function name, loading the library on the first call (safe from any
    // thread); nullptr when the library or the function is missing, which is told once on
    // standard error.
    void *Symbol(const char *name);

private:
    const char *soname_;
    void *handle_ = nullptr;
    bool tried_ = false;
};

// The function name of lib as a pointer of the type of the library's declaration:
//     static const auto f = LazyFunction<decltype(&PQstatus)>(lib, "PQstatus");
template <typename Function>
Function LazyFunction(LazyLibrary &lib, const char *name)
{
    return reinterpret_cast<Function>(lib.Symbol(name));
}

}  // namespace lumo::program

// Inside a stand-in: calls the library's function of the same name with the stand-in's
// arguments, or returns failed when it cannot be loaded.
#define LUMO_LAZY_CALL(lib, name, failed, ...)                                                                         \
    static const auto lazy_##name = lumo::program::LazyFunction<decltype(&name)>(lib, #name);                          \
    return lazy_##name ? lazy_##name(__VA_ARGS__) : failed

// The same for a function that returns nothing.
#define LUMO_LAZY_CALL_VOID(lib, name, ...)                                                                            \
    static const auto lazy_##name = lumo::program::LazyFunction<decltype(&name)>(lib, #name);                          \
    if (lazy_##name)                                                                                                   \
    lazy_##name(__VA_ARGS__)
