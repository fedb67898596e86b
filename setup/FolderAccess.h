// Whether users without elevation could change a held folder, read from the owners and access
// lists of the folder and of every folder on its way, through the handles of the hold.
#pragma once

class CHeldFolders;

// Whether a user without elevation could change what the deepest folder of a hold from a root
// holds: write into it, or replace it or a folder on its way (rights to delete it, to delete
// inside the folder above, or to rewrite an access list). Read from each held folder's access
// list and owner through its handle; a folder whose list cannot be read, or that has none (a
// FAT volume), counts as open to everyone. powerUsers says whether the Power Users group counts
// among the administrators, as on XP, or among the users, as from Vista on.
enum PowerUsers { kPowerUsersAdminister, kPowerUsersAreUsers };
bool UsersCanChange(const CHeldFolders& held, PowerUsers powerUsers);
