// Ids of the skin kit's test resource script.
#define IDD_SKINNED 300
#define IDM_POPUP 310
#define IDC_NAME 1001
#define IDC_CHECK 1002
#define IDC_LIST 1003
#define IDC_APPLY 1004
#define IDC_ICONBTN 1005
#define IDC_LABEL 1006
#define IDC_PROGRESS 1007
#define IDC_KIND 1008
#define ID_SKIN_NONE 32789
#define ID_SKIN_DENVIOR 32790
#define ID_SKIN_XPLUS 32791
#define ID_SKIN_KROMO 32792
