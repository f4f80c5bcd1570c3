// Ids of the S/VCD burner components' test resources.
#define IDD_VCD_COMPONENTS 210
#define IDC_LABEL 1102
#define IDC_DRAWN 1103
#define IDC_LINKLABEL 1104
