// Ids of the player's test resource script.
#define IDD_PLAYER 400
#define IDC_PLAYER 1024
