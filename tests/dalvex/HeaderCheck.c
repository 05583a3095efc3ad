/* The public header must serve C callers too. */
#include "dalvex/dalvex.h"

int DalvexConnectParamsSizeInC(void)
{
    ConnectParams params = {DVX_TRANSPORT_TCP, 0, 0, 0, {127, 0, 0, 1}, 5000};
    (void)params;
    return (int)sizeof(ConnectParams);
}
