// The program entry. It makes nothing itself: the program's one global application object
// already exists, and the framework runs it.
#include "framework/win_app.h"

int main() {
    return AfxWinMain();
}
