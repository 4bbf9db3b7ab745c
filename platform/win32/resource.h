// Resource identifiers of Veltrin.exe. The values are those of ui/control_table.h; the resource
// tests compare the built executable with that table.
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_MAIN 102
#define IDR_MAINFRAME 128
#define IDC_PICTURE 1000
#define IDC_CAPTURE 1001
#define IDC_OPEN 1002
#define IDC_OPEN_CLOSE 1003
#define IDC_SAVE_IMAGE 1005
#define IDC_SAVE_FILE 1006
#define IDC_STATUS 1007
#define IDC_OPEN_DATA 1008
#define IDC_BANNER 1010
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
