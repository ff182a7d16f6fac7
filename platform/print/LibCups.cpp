// The CUPS client library as the program calls it, loaded on first use: only printing and the
// printer lists need it, and loading it at start costs every start the memory of libcups and of
// what it brings (GnuTLS, Avahi, Kerberos). See platform/program/LazyLibrary.h.
//
// When libcups cannot be loaded, each function answers as CUPS answers when no server can be
// reached: no printer, no connection, no job, and cupsLastErrorString says why.
#include "platform/program/LazyLibrary.h"

#pragma GCC visibility push(hidden)
#include <cups/cups.h>
#include <cups/pwg.h>

namespace {
// One handle serves every wrapper below. The first call tries to load the library, and a failed
// try is remembered, so later calls neither search again nor repeat the load message.
lumo::program::LazyLibrary libcups("libcups.so.2");
// Static storage, because cupsLastErrorString hands out this pointer and its caller does not free
// it.
const char notLoaded[] = "the printing system's library (libcups.so.2) could not be loaded";
}  // namespace

extern "C" {

// Connect evaluates this, ippPort and cupsEncryption as arguments before httpConnect2 runs, so all
// three need usable fallbacks.
const char *cupsServer(void) { LUMO_LAZY_CALL(libcups, cupsServer, "localhost"); }
int ippPort(void) { LUMO_LAZY_CALL(libcups, ippPort, 631); }
http_encryption_t cupsEncryption(void) { LUMO_LAZY_CALL(libcups, cupsEncryption, HTTP_ENCRYPTION_IF_REQUESTED); }
const char *cupsLastErrorString(void) { LUMO_LAZY_CALL(libcups, cupsLastErrorString, notLoaded); }
// The null fallback is what callers of Connect test before they use the connection.
http_t *httpConnect2(const char *host, int port, http_addrlist_t *addrlist, int family, http_encryption_t encryption,
                     int blocking, int msec, int *cancel)
{
    LUMO_LAZY_CALL(libcups, httpConnect2, nullptr, host, port, addrlist, family, encryption, blocking, msec, cancel);
}
void httpSetTimeout(http_t *http, double timeout, http_timeout_cb_t cb, void *user_data)
{
    LUMO_LAZY_CALL_VOID(libcups, httpSetTimeout, http, timeout, cb, user_data);
}
void httpClose(http_t *http) { LUMO_LAZY_CALL_VOID(libcups, httpClose, http); }

int cupsGetDests2(http_t *http, cups_dest_t **dests)
{
    // Cleared first because the fallback returns 0 without writing the list; the caller may still
    // pass it to cupsFreeDests.
    if (dests)
        *dests = nullptr;
    LUMO_LAZY_CALL(libcups, cupsGetDests2, 0, http, dests);
}
cups_dest_t *cupsGetNamedDest(http_t *http, const char *name, const char *instance)
{
    LUMO_LAZY_CALL(libcups, cupsGetNamedDest, nullptr, http, name, instance);
}
cups_dest_t *cupsGetDest(const char *name, const char *instance, int num_dests, cups_dest_t *dests)
{
    LUMO_LAZY_CALL(libcups, cupsGetDest, nullptr, name, instance, num_dests, dests);
}
// The result replaces the caller's count, so the fallback is the count passed in: a list of 3
// stays 3. Returning 0 would lose track of the entries still held.
int cupsAddDest(const char *name, const char *instance, int num_dests, cups_dest_t **dests)
{
    LUMO_LAZY_CALL(libcups, cupsAddDest, num_dests, name, instance, num_dests, dests);
}
// Success is 0 here, so the fallback must be -1; with 0, WriteUserDefault would report a default
// that was not saved.
int cupsSetDests2(http_t *http, int num_dests, cups_dest_t *dests)
{
    LUMO_LAZY_CALL(libcups, cupsSetDests2, -1, http, num_dests, dests);
}
void cupsFreeDests(int num_dests, cups_dest_t *dests) { LUMO_LAZY_CALL_VOID(libcups, cupsFreeDests, num_dests, dests); }

cups_dinfo_t *cupsCopyDestInfo(http_t *http, cups_dest_t *dest)
{
    LUMO_LAZY_CALL(libcups, cupsCopyDestInfo, nullptr, http, dest);
}
ipp_attribute_t *cupsFindDestDefault(http_t *http, cups_dest_t *dest, cups_dinfo_t *dinfo, const char *option)
{
    LUMO_LAZY_CALL(libcups, cupsFindDestDefault, nullptr, http, dest, dinfo, option);
}
void cupsFreeDestInfo(cups_dinfo_t *dinfo) { LUMO_LAZY_CALL_VOID(libcups, cupsFreeDestInfo, dinfo); }
// The string belongs to the attribute, so DefaultPaper copies it before cupsFreeDestInfo.
const char *ippGetString(ipp_attribute_t *attr, int element, const char **language)
{
    LUMO_LAZY_CALL(libcups, ippGetString, nullptr, attr, element, language);
}

// Returns the new count, so as in cupsAddDest the fallback leaves it unchanged.
int cupsAddOption(const char *name, const char *value, int num_options, cups_option_t **options)
{
    LUMO_LAZY_CALL(libcups, cupsAddOption, num_options, name, value, num_options, options);
}
const char *cupsGetOption(const char *name, int num_options, cups_option_t *options)
{
    LUMO_LAZY_CALL(libcups, cupsGetOption, nullptr, name, num_options, options);
}
void cupsFreeOptions(int num_options, cups_option_t *options)
{
    LUMO_LAZY_CALL_VOID(libcups, cupsFreeOptions, num_options, options);
}

// DefaultPaper tries these three lookups in turn. Null moves it on to the next, and null from all
// leaves the paper at 0 x 0, which is not valid.
pwg_media_t *pwgMediaForPWG(const char *pwg) { LUMO_LAZY_CALL(libcups, pwgMediaForPWG, nullptr, pwg); }
pwg_media_t *pwgMediaForLegacy(const char *legacy) { LUMO_LAZY_CALL(libcups, pwgMediaForLegacy, nullptr, legacy); }
pwg_media_t *pwgMediaForPPD(const char *ppd) { LUMO_LAZY_CALL(libcups, pwgMediaForPPD, nullptr, ppd); }

// A job id is above 0, so 0 means failure; PrintPdf then asks cupsLastErrorString for the reason.
int cupsPrintFile2(http_t *http, const char *name, const char *filename, const char *title, int num_options,
                   cups_option_t *options)
{
    LUMO_LAZY_CALL(libcups, cupsPrintFile2, 0, http, name, filename, title, num_options, options);
}
// The fallback is -1, not 0: WaitForJob takes 0 jobs as a finished queue, but a negative count as
// no answer, which makes WaitUntilIdle return false.
int cupsGetJobs2(http_t *http, cups_job_t **jobs, const char *name, int myjobs, int whichjobs)
{
    if (jobs)
        *jobs = nullptr;
    LUMO_LAZY_CALL(libcups, cupsGetJobs2, -1, http, jobs, name, myjobs, whichjobs);
}
void cupsFreeJobs(int num_jobs, cups_job_t *jobs) { LUMO_LAZY_CALL_VOID(libcups, cupsFreeJobs, num_jobs, jobs); }

}  // extern "C"
#pragma GCC visibility pop
