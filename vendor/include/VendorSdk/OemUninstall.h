/*
 * The OEM uninstall library ("OEMUninstall.dll", on Linux libOEMUninstall.so) in the anti-malware engine folder:
 * it tells which installed security products conflict with the suite. Plain C, so that the library and its users
 * share nothing but this header.
 *
 * Conventions:
 * - Texts are NUL-terminated UTF-16 (char16_t).
 * - Results: 0 success; OEM_UNINSTALL_NO_MORE (6) from the next-product entry when no product is left; any other
 *   value is an error number (below).
 * - The library is entered from one thread at a time.
 *
 * Use: set the table's `version` to 1, call oemuninstall_init with an initialisation text (any text; the library
 * only checks that it is there) and the table; then open an enumeration with the path of the description file,
 * take products until the next-product entry answers 6, free each product, and close the enumeration.
 *
 * The description file, detection.xml, beside the library:
 *
 *     <detection>
 *       <product text1="Example Shield" text2="12" text3="Example Corp" number="3">
 *         <package name="example-shield"/>
 *         <path name="/opt/example-shield/bin/shieldd"/>
 *       </product>
 *     </detection>
 *
 * Each product carries its three texts and its number (each optional: a missing text is empty, a missing or
 * malformed number 0) and one or more tests. The product is detected when any of its tests holds:
 * - <package name="..."/>: a Debian package of that name is installed, as the dpkg status file says
 *   (/var/lib/dpkg/status, or the file the environment variable CORVANE_DPKG_STATUS names): its paragraph's
 *   Status field ends in the word "installed". A missing status file means no package is installed.
 * - <path name="..."/>: something exists at that absolute path.
 * Detected products come in the order of the file. A product without a test is never detected.
 *
 * Both files are read without following a link at their own name, only when they are regular files; the
 * description file may hold 1 MiB at most, the status file is read line by line (a line may hold 64 KiB at most).
 * A description or status file that breaks these rules or cannot be parsed fails the open-enumeration entry
 * (OEM_UNINSTALL_BAD_FILE), so the caller learns of it instead of taking an empty list for the truth.
 */
#ifndef VENDOR_SDK_OEM_UNINSTALL_H
#define VENDOR_SDK_OEM_UNINSTALL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__cplusplus) && __cplusplus >= 201103L
typedef char16_t oem_char16_t;
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#include <uchar.h>
typedef char16_t oem_char16_t;
#else
typedef uint16_t oem_char16_t;
#endif

#define OEM_UNINSTALL_OK 0
#define OEM_UNINSTALL_NOT_FOUND 2    /* the description file does not exist */
#define OEM_UNINSTALL_BAD_ARGUMENT 5 /* a null argument, or a table of another version */
#define OEM_UNINSTALL_NO_MORE 6      /* the enumeration has no product left */
#define OEM_UNINSTALL_BAD_FILE 13    /* a file is no regular file, too large, a link, unreadable or malformed */
#define OEM_UNINSTALL_OUT_OF_MEMORY 14

/* One detected product. */
typedef struct OemProduct {
    const oem_char16_t* text1; /* offset 0: the product's name */
    const oem_char16_t* text2; /* offset 8 */
    const oem_char16_t* text3; /* offset 16 */
    int32_t number;            /* offset 24 */
} OemProduct;

typedef int32_t (*OemOpenEnumeration_t)(const oem_char16_t* descriptionFile, void** enumeration);
typedef int32_t (*OemNextProduct_t)(void* enumeration, OemProduct** product);
typedef int32_t (*OemFreeProduct_t)(OemProduct* product);
typedef int32_t (*OemCloseEnumeration_t)(void* enumeration);

/* The function table oemuninstall_init fills: 88 bytes. */
typedef struct OemUninstallApi {
    int32_t version;                        /* offset 0: set to 1 by the caller */
    OemOpenEnumeration_t openEnumeration;   /* offset 8 */
    OemNextProduct_t nextProduct;           /* offset 16 */
    void* reserved1;                        /* offset 24 */
    void* reserved2;                        /* offset 32 */
    OemFreeProduct_t freeProduct;           /* offset 40 */
    OemCloseEnumeration_t closeEnumeration; /* offset 48 */
    void* reserved3[4];                     /* offsets 56 to 80 */
} OemUninstallApi;

typedef int32_t (*OemUninstallInit_t)(const oem_char16_t* initialisation, OemUninstallApi* api);

/* Exported by name. */
int32_t oemuninstall_init(const oem_char16_t* initialisation, OemUninstallApi* api);

#ifdef __cplusplus
}
#endif

#endif /* VENDOR_SDK_OEM_UNINSTALL_H */
