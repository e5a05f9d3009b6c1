// The generators of one web-server instance's configuration: tavrin.conf with the instance's
// access-control files, obj.conf, the cluster filter files beside them, the home pages of the
// document root and the empty key and certificate lists. The instance is the record's server
// id: its folder is "<root>/https-<id>", which the caller (installServer) has made with its
// config and conf_bk folders.
//
// Each configuration file is written into the instance's config folder, copied into conf_bk
// and the copy registered in the backup tree with the live file as its extra path. Every file
// is written whole through a new file renamed over the old one, never through a symbolic link.
// The routines return null on success or a message text (formatError's buffer or a constant);
// after a failure the tree's changes are left for the caller to drop.
#pragma once

#include "server_config.h"

// Writes the instance's tavrin.conf and its cluster filter. Without an ACL file in the record
// it names the generated one, "<root>/httpacl/generated.https-<id>.acl", writing it when it is
// missing, and makes its working copy genwork.https-<id>.acl when that is missing; the working
// copy is registered too. The language lines come from the administration server's
// vt-admin.conf, defaults for what it does not say.
const char* create_tavrin(server_config_s* record, ADM_bkTree* tree);

// Writes the instance's obj.conf and its cluster filter: the default objects, the servlet lines
// when the java component is selected or installed, and the record's object-file overrides,
// each written as plain text.
const char* create_obj(server_config_s* record, ADM_bkTree* tree);

// Fills the record's document root with the server's default pages (listed in
// "<root>/bin/https/install/misc/docs.lst"), making the folder when it is missing and then
// giving it to the server user; nothing when it holds home.html or index.html already.
const char* make_homepage(const char* root, server_config_s* record);

// Copies the default page `name` from "<root>/bin/https/install/misc" into the document root
// with mode 0644; null or the copy's message.
const char* copy_homepage_file(const char* root, server_config_s* record, const char* name);

// Create the empty key list "<directory>/Keys/keys.conf" and certificate list
// "<directory>/Certs/certs.conf"; a list that exists already is kept as it is. Null, or
// "Cannot write to %s (%s)".
const char* create_keys(const char* directory, server_config_s* record);
const char* create_certs(const char* directory, server_config_s* record);
