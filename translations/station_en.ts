<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="id">
<context>
    <name>CommandLine</name>
    <message>
        <source>Bekerja di folder stasiun DIR (dibuat bila belum ada) alih-alih folder saat ini.</source>
        <translation>Work in the station folder DIR (made when missing) instead of the current folder.</translation>
    </message>
    <message>
        <source>Bahasa tampilan: id atau en.</source>
        <translation>Language of the windows: id or en.</translation>
    </message>
    <message>
        <source>Opsi tidak dikenal: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>Argumen tidak dikenal: %1</source>
        <translation>Unexpected argument: %1</translation>
    </message>
    <message>
        <source>Bahasa tidak dikenal: %1 (id atau en)</source>
        <translation>Unknown language: %1 (id or en)</translation>
    </message>
    <message>
        <source>Folder stasiun kosong.</source>
        <translation>The station folder is empty.</translation>
    </message>
    <message>
        <source>Lihat %1 --help.</source>
        <translation>See %1 --help.</translation>
    </message>
    <message>
        <source>Folder stasiun %1 tidak dapat dibuat atau dibuka.</source>
        <translation>The station folder %1 cannot be made or opened.</translation>
    </message>
    <message>
        <source>Logger QSO untuk stasiun event 7ZQK: catat QSO, cari callsign, ekspor ADIF dan cetak logbook.</source>
        <translation>Contact logger of the 7ZQK event station: log contacts, look callsigns up, export ADIF and print the logbook.</translation>
    </message>
    <message>
        <source>Pembuat kartu QSL stasiun event 7ZQK: daftar QSO event dan kartu QSL sebagai PDF.</source>
        <translation>QSL card maker of the 7ZQK event station: the event&apos;s contacts and their QSL cards as PDF files.</translation>
    </message>
    <message>
        <source>Tulis halaman web event ke folder DIR, tanpa jendela.</source>
        <translation>Write the event&apos;s web page into the folder DIR, without a window.</translation>
    </message>
    <message>
        <source>Impor file ADIF FILE ke event saat ini, tanpa jendela.</source>
        <translation>Imports the ADIF file FILE into the current event, without a window.</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>%1 %2

%3

Perangkat lunak bebas di bawah GNU General Public License versi 3 atau (sesuai pilihan Anda) versi yang lebih baru, tanpa jaminan apa pun.

Berjalan dengan %4.</source>
        <translation>%1 %2

%3

Free software under the GNU General Public License, version 3 or (at your option) any later version, without any warranty.

Running with %4.</translation>
    </message>
    <message>
        <source>&amp;Keluar</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>&amp;Bantuan</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Panduan</source>
        <translation>&amp;Manual</translation>
    </message>
    <message>
        <source>README tidak ditemukan</source>
        <translation>the README was not found</translation>
    </message>
    <message>
        <source>Gagal membuka panduan: %1</source>
        <translation>Could not open the manual: %1</translation>
    </message>
    <message>
        <source>&amp;Tentang %1</source>
        <translation>&amp;About %1</translation>
    </message>
    <message>
        <source>Tentang %1</source>
        <translation>About %1</translation>
    </message>
</context>
<context>
    <name>common::Core</name>
    <message>
        <source>tidak dapat menghapus %1</source>
        <translation>cannot delete %1</translation>
    </message>
    <message>
        <source>log terlalu besar</source>
        <translation>log too large</translation>
    </message>
    <message>
        <source>JSON tidak sah (%1)</source>
        <translation>invalid JSON (%1)</translation>
    </message>
    <message>
        <source>bukan daftar kontak</source>
        <translation>not a list of contacts</translation>
    </message>
    <message>
        <source>sedang dipakai program lain (%1)</source>
        <translation>in use by another program (%1)</translation>
    </message>
    <message>
        <source>JSON bersarang lebih dari %1 tingkat</source>
        <translation>JSON nested more than %1 levels deep</translation>
    </message>
    <message>
        <source>JSON tidak valid</source>
        <translation>invalid JSON</translation>
    </message>
    <message>
        <source>perubahan tanpa isi pada indeks %1</source>
        <translation>empty change at index %1</translation>
    </message>
    <message>
        <source>indeks %1 tidak valid</source>
        <translation>invalid index %1</translation>
    </message>
    <message>
        <source>isi file bukan array JSON</source>
        <translation>the file&apos;s content is not a JSON array</translation>
    </message>
    <message>
        <source>tidak ada perubahan</source>
        <translation>no change</translation>
    </message>
    <message>
        <source>isi file bukan objek JSON</source>
        <translation>the file&apos;s content is not a JSON object</translation>
    </message>
    <message>
        <source>kesalahan tak dikenal</source>
        <translation>unknown error</translation>
    </message>
</context>
<context>
    <name>common_ui::DesktopShell</name>
    <message>
        <source>tidak dapat membuka %1</source>
        <translation>cannot open %1</translation>
    </message>
</context>
<context>
    <name>common_ui::LanguageMenu</name>
    <message>
        <source>Berlaku saat program dibuka lagi.</source>
        <translation>Takes effect when the program is opened again.</translation>
    </message>
</context>
<context>
    <name>common_ui::StepProgress</name>
    <message>
        <source>Batal</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>logger::ConflictWindow</name>
    <message>
        <source>QSO Telah Diubah</source>
        <translation>QSO Was Changed</translation>
    </message>
    <message>
        <source>stasiun lain</source>
        <translation>another station</translation>
    </message>
    <message>
        <source> (login %1)</source>
        <translation> (login %1)</translation>
    </message>
    <message>
        <source>QSO %1 telah diubah di server oleh %2 setelah jendela edit dibuka. Belum ada yang ditimpa: pilih versi yang disimpan.</source>
        <translation>QSO %1 was changed on the server by %2 after the edit window was opened. Nothing has been overwritten yet: choose the version to keep.</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Field</translation>
    </message>
    <message>
        <source>Di server (%1)</source>
        <translation>On the server (%1)</translation>
    </message>
    <message>
        <source>Perubahan Anda</source>
        <translation>Your change</translation>
    </message>
    <message>
        <source>Pakai Versi Server</source>
        <translation>Use Server Version</translation>
    </message>
    <message>
        <source>Simpan Versi Saya</source>
        <translation>Keep My Version</translation>
    </message>
    <message>
        <source>Di server</source>
        <translation>On the server</translation>
    </message>
</context>
<context>
    <name>logger::ContactTableModel</name>
    <message>
        <source>Hapus</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Ditolak server: %1</source>
        <translation>Refused by the server: %1</translation>
    </message>
    <message>
        <source>Tidak ada di server: dicatat stasiun lain, disimpan sampai server menyatakannya dihapus</source>
        <translation>Not on the server: logged by another station, kept until the server says it was removed</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NO</translation>
    </message>
    <message>
        <source>CALLSIGN</source>
        <translation>CALLSIGN</translation>
    </message>
    <message>
        <source>NAMA PEMILIK</source>
        <translation>HOLDER NAME</translation>
    </message>
    <message>
        <source>PROVINSI</source>
        <translation>PROVINCE</translation>
    </message>
    <message>
        <source>OPERATOR</source>
        <translation>OPERATOR</translation>
    </message>
    <message>
        <source>DATE</source>
        <translation>DATE</translation>
    </message>
    <message>
        <source>BAND</source>
        <translation>BAND</translation>
    </message>
    <message>
        <source>MODE</source>
        <translation>MODE</translation>
    </message>
    <message>
        <source>FREQ</source>
        <translation>FREQ</translation>
    </message>
    <message>
        <source>RS</source>
        <translation>RS</translation>
    </message>
    <message>
        <source>AKSI</source>
        <translation>ACTION</translation>
    </message>
    <message>
        <source>TIME UTC</source>
        <translation>TIME UTC</translation>
    </message>
    <message>
        <source>Klik untuk mengurutkan</source>
        <translation>Click to sort</translation>
    </message>
    <message>
        <source>Membaca log</source>
        <translation>Reading the log</translation>
    </message>
</context>
<context>
    <name>logger::Digital</name>
    <message>
        <source>port UDP tidak valid: %1</source>
        <translation>invalid UDP port: %1</translation>
    </message>
    <message>
        <source>alamat UDP tidak valid: %1</source>
        <translation>invalid UDP address: %1</translation>
    </message>
    <message>
        <source>bukan pesan program digital</source>
        <translation>not a message of the digital-mode program</translation>
    </message>
    <message>
        <source>skema %1 tidak dikenal</source>
        <translation>unknown schema %1</translation>
    </message>
    <message>
        <source>pesan terpotong</source>
        <translation>message cut short</translation>
    </message>
    <message>
        <source>pesan QSO terpotong</source>
        <translation>QSO message cut short</translation>
    </message>
    <message>
        <source>waktu QSO tidak valid</source>
        <translation>invalid QSO time</translation>
    </message>
    <message>
        <source>callsign kosong</source>
        <translation>empty callsign</translation>
    </message>
</context>
<context>
    <name>logger::DigitalStatus</name>
    <message>
        <source>UDP: </source>
        <translation>UDP: </translation>
    </message>
    <message>
        <source>UDP %1:%2 tidak dapat dibuka: %3</source>
        <translation>UDP %1:%2 cannot be opened: %3</translation>
    </message>
    <message>
        <source>%1 tersimpan; file log lama dipindahkan ke %2</source>
        <translation>%1 saved; the old log file was moved to %2</translation>
    </message>
    <message>
        <source> tersimpan</source>
        <translation> saved</translation>
    </message>
    <message>
        <source> duplikat, tidak disimpan</source>
        <translation> duplicate, not saved</translation>
    </message>
    <message>
        <source> tidak disimpan: </source>
        <translation> not saved: </translation>
    </message>
    <message>
        <source>UDP tidak aktif</source>
        <translation>UDP off</translation>
    </message>
    <message>
        <source>UDP %1:%2, buffer penerima %3 KB (diminta %4 KB)</source>
        <translation>UDP %1:%2, receive buffer %3 KB (asked for %4 KB)</translation>
    </message>
    <message>
        <source>Datagram diterima: %1
QSO tersimpan: %2
Duplikat: %3
Tidak valid: %4
Dibuang (antrean penuh): %5
Dibuang (buffer sistem penuh): %6
Gagal disimpan: %7
Menunggu: %8</source>
        <translation>Datagrams received: %1
QSOs saved: %2
Duplicates: %3
Invalid: %4
Dropped (queue full): %5
Dropped (system buffer full): %6
Failed to save: %7
Waiting: %8</translation>
    </message>
</context>
<context>
    <name>logger::EditWindow</name>
    <message>
        <source>Callsign</source>
        <translation>Callsign</translation>
    </message>
    <message>
        <source>Nama</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Provinsi</source>
        <translation>Province</translation>
    </message>
    <message>
        <source>Tanggal UTC (YYYYMMDD)</source>
        <translation>UTC date (YYYYMMDD)</translation>
    </message>
    <message>
        <source>Waktu UTC (HHMMSS)</source>
        <translation>UTC time (HHMMSS)</translation>
    </message>
    <message>
        <source>Selesai UTC (HHMMSS)</source>
        <translation>UTC end (HHMMSS)</translation>
    </message>
    <message>
        <source>Band</source>
        <translation>Band</translation>
    </message>
    <message>
        <source>Frekuensi (MHz)</source>
        <translation>Frequency (MHz)</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>RST Kirim</source>
        <translation>RST sent</translation>
    </message>
    <message>
        <source>RST Terima</source>
        <translation>RST received</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>Edit QSO %1 (no. %2)</source>
        <translation>Edit QSO %1 (no. %2)</translation>
    </message>
    <message>
        <source>Batal</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Simpan</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Menyimpan…</source>
        <translation>Saving…</translation>
    </message>
</context>
<context>
    <name>logger::EventLog</name>
    <message>
        <source>tidak dapat membuat folder %1</source>
        <translation>cannot create the folder %1</translation>
    </message>
    <message>
        <source>bukan dokumen XML</source>
        <translation>not an XML document</translation>
    </message>
    <message>
        <source>bukan dokumen ADX</source>
        <translation>not an ADX document</translation>
    </message>
    <message>
        <source>tanggal tidak valid: %1</source>
        <translation>invalid date: %1</translation>
    </message>
    <message>
        <source>waktu tidak valid: %1</source>
        <translation>invalid time: %1</translation>
    </message>
    <message>
        <source>%1: folder tidak dapat dibuat</source>
        <translation>%1: the folder cannot be created</translation>
    </message>
    <message>
        <source>isi file bukan array JSON</source>
        <translation>the file&apos;s content is not a JSON array</translation>
    </message>
    <message>
        <source>waktu tidak diketahui</source>
        <translation>time unknown</translation>
    </message>
    <message>
        <source>Callsign tidak boleh kosong!</source>
        <translation>The callsign must not be empty!</translation>
    </message>
    <message>
        <source>Tanggal tidak valid: %1 (YYYYMMDD)</source>
        <translation>Invalid date: %1 (YYYYMMDD)</translation>
    </message>
    <message>
        <source>Waktu tidak valid: %1 (HHMMSS)</source>
        <translation>Invalid time: %1 (HHMMSS)</translation>
    </message>
    <message>
        <source>Waktu selesai tidak valid: %1 (HHMMSS)</source>
        <translation>Invalid end time: %1 (HHMMSS)</translation>
    </message>
    <message>
        <source>Band tidak valid: %1</source>
        <translation>Invalid band: %1</translation>
    </message>
    <message>
        <source>Frekuensi tidak valid: %1</source>
        <translation>Invalid frequency: %1</translation>
    </message>
    <message>
        <source>Mode tidak boleh kosong!</source>
        <translation>The mode must not be empty!</translation>
    </message>
    <message>
        <source>%1: isi file bukan array JSON</source>
        <translation>%1: the file&apos;s content is not a JSON array</translation>
    </message>
    <message>
        <source>tidak dapat memindahkan %1 ke %2</source>
        <translation>cannot move %1 to %2</translation>
    </message>
    <message>
        <source>tidak dapat menghapus %1</source>
        <translation>cannot delete %1</translation>
    </message>
    <message>
        <source>tanpa CALL</source>
        <translation>no CALL</translation>
    </message>
</context>
<context>
    <name>logger::EventServer</name>
    <message>
        <source>server tidak memiliki skema event (terapkan server/schema.sql)</source>
        <translation>the server has no event schema (apply server/schema.sql)</translation>
    </message>
    <message>
        <source>versi skema server %1, logger ini memerlukan versi %2 (server/schema.sql)</source>
        <translation>the server&apos;s schema is version %1, this logger needs version %2 (server/schema.sql)</translation>
    </message>
    <message>
        <source>tidak diketahui</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>server tidak menjawab keadaan event</source>
        <translation>the server did not answer with the event&apos;s state</translation>
    </message>
    <message>
        <source>login %1 terikat ke stasiun %2 di server, bukan %3</source>
        <translation>login %1 is bound to station %2 on the server, not %3</translation>
    </message>
    <message>
        <source>login %1 tidak boleh mencatat event %2 di server</source>
        <translation>login %1 may not log event %2 on the server</translation>
    </message>
    <message>
        <source>koneksi ke server terputus</source>
        <translation>the connection to the server was lost</translation>
    </message>
    <message>
        <source>waktu tidak diketahui</source>
        <translation>time unknown</translation>
    </message>
    <message>
        <source>%1 (sudah dicatat oleh %2)</source>
        <translation>%1 (already logged by %2)</translation>
    </message>
    <message>
        <source>sudah dicatat oleh %1</source>
        <translation>already logged by %1</translation>
    </message>
    <message>
        <source>server tidak mengembalikan id</source>
        <translation>the server returned no id</translation>
    </message>
    <message>
        <source>QSO tidak ada di server</source>
        <translation>the QSO is not on the server</translation>
    </message>
    <message>
        <source>QSO ini dicatat oleh %1; hanya stasiun itu atau panitia event yang dapat %2</source>
        <translation>this QSO was logged by %1; only that station or the event&apos;s organisers can %2</translation>
    </message>
    <message>
        <source>mengubahnya di server</source>
        <translation>change it on the server</translation>
    </message>
    <message>
        <source>QSO tidak ditemukan di log event</source>
        <translation>the QSO was not found in the event&apos;s log</translation>
    </message>
    <message>
        <source>server tidak terhubung</source>
        <translation>server not connected</translation>
    </message>
    <message>
        <source>server event tidak aktif</source>
        <translation>no event server in use</translation>
    </message>
    <message>
        <source>koneksi ke %1 tanpa TLS ditolak</source>
        <translation>connection to %1 without TLS refused</translation>
    </message>
    <message>
        <source>OK: PostgreSQL %1 di %2%3, skema %4; event %5: %6 QSO, %7 stasiun</source>
        <translation>OK: PostgreSQL %1 at %2%3, schema %4; event %5: %6 QSOs, %7 stations</translation>
    </message>
    <message>
        <source>tidak dapat menghapus %1</source>
        <translation>cannot delete %1</translation>
    </message>
    <message>
        <source>libpq: tidak cukup memori</source>
        <translation>libpq: out of memory</translation>
    </message>
    <message>
        <source>server tidak menjawab (batas waktu)</source>
        <translation>the server did not answer (timeout)</translation>
    </message>
    <message>
        <source>tidak terhubung</source>
        <translation>not connected</translation>
    </message>
    <message>
        <source>event_server kosong</source>
        <translation>event_server is empty</translation>
    </message>
    <message>
        <source>tidak cukup memori</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>event_server tidak valid: %1</source>
        <translation>invalid event_server: %1</translation>
    </message>
    <message>
        <source>versi skema server 1, logger ini memerlukan versi %1: perbarui server dengan server/upgrade-1-2.sql</source>
        <translation>the server&apos;s schema is version 1, this logger needs version %1: upgrade the server with server/upgrade-1-2.sql</translation>
    </message>
    <message>
        <source>koneksi ke %1 tanpa TLS ditolak: server di luar komputer ini memerlukan TLS (sslmode=require)</source>
        <translation>connection to %1 without TLS refused: a server outside this computer needs TLS (sslmode=require)</translation>
    </message>
    <message>
        <source>QSO ini dicatat oleh %1; hanya stasiun itu atau panitia event yang dapat menghapusnya di server</source>
        <translation>this QSO was logged by %1; only that station or the event&apos;s organisers can delete it on the server</translation>
    </message>
    <message>
        <source>event_server: sslmode=%1 tidak diizinkan untuk %2; server di luar komputer ini memerlukan TLS (sslmode=require, verify-ca atau verify-full).</source>
        <translation>event_server: sslmode=%1 is not allowed for %2; a server outside this computer needs TLS (sslmode=require, verify-ca or verify-full).</translation>
    </message>
</context>
<context>
    <name>logger::LoggerApp</name>
    <message>
        <source>ADIF QSO LOGGER</source>
        <translation>ADIF QSO LOGGER</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Gagal membaca settings: %1</source>
        <translation>Could not read the settings: %1</translation>
    </message>
    <message>
        <source>Gagal menyimpan settings: %1</source>
        <translation>Could not save the settings: %1</translation>
    </message>
    <message>
        <source>Logger - %1 | EVENT: %2</source>
        <translation>Logger - %1 | EVENT: %2</translation>
    </message>
    <message>
        <source>Peringatan</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Nama Event tidak valid: %1
Log memakai event %2.</source>
        <translation>Invalid event name: %1
The log uses event %2.</translation>
    </message>
    <message>
        <source>File Tidak Ditemukan</source>
        <translation>File Not Found</translation>
    </message>
    <message>
        <source>File &apos;%1&apos; tidak ditemukan di folder aplikasi.</source>
        <translation>File &apos;%1&apos; was not found in the program&apos;s folder.</translation>
    </message>
    <message>
        <source>Gagal membuka aplikasi QSL: %1</source>
        <translation>Could not open the QSL program: %1</translation>
    </message>
    <message>
        <source>lakukan setting terlebih dahulu</source>
        <translation>set up the station first</translation>
    </message>
    <message>
        <source>Nama: -</source>
        <translation>Name: -</translation>
    </message>
    <message>
        <source>Provinsi: -</source>
        <translation>Province: -</translation>
    </message>
    <message>
        <source>Konfigurasi Diperlukan</source>
        <translation>Settings Needed</translation>
    </message>
    <message>
        <source>Lakukan setting terlebih dahulu!</source>
        <translation>Set up the station first!</translation>
    </message>
    <message>
        <source>File log tidak dapat dibaca dan telah dipindahkan ke:
%1</source>
        <translation>The log file could not be read and was moved to:
%1</translation>
    </message>
    <message>
        <source>Data Duplikat</source>
        <translation>Duplicate Contact</translation>
    </message>
    <message>
        <source>Data dengan %1 sudah tersimpan pada %2</source>
        <translation>A contact with %1 was already saved at %2</translation>
    </message>
    <message>
        <source>Gagal menyimpan QSO: %1</source>
        <translation>Could not save the QSO: %1</translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>Error: </translation>
    </message>
    <message>
        <source>Nama: </source>
        <translation>Name: </translation>
    </message>
    <message>
        <source>Mencari di SDPPI...</source>
        <translation>Searching SDPPI...</translation>
    </message>
    <message>
        <source>Nama: %1 (SDPPI)</source>
        <translation>Name: %1 (SDPPI)</translation>
    </message>
    <message>
        <source>Nama: Tidak Ditemukan</source>
        <translation>Name: Not Found</translation>
    </message>
    <message>
        <source>Error Koneksi SDPPI (HTTP %1)</source>
        <translation>SDPPI Connection Error (HTTP %1)</translation>
    </message>
    <message>
        <source>Error Koneksi SDPPI</source>
        <translation>SDPPI Connection Error</translation>
    </message>
    <message>
        <source>Provinsi: </source>
        <translation>Province: </translation>
    </message>
    <message>
        <source>7ZQK LOGGER AMATIR</source>
        <translation>7ZQK AMATEUR LOGGER</translation>
    </message>
    <message>
        <source>CALLSIGN LAWAN</source>
        <translation>THEIR CALLSIGN</translation>
    </message>
    <message>
        <source>CARI</source>
        <translation>LOOK UP</translation>
    </message>
    <message>
        <source>SENT</source>
        <translation>SENT</translation>
    </message>
    <message>
        <source>RCVD</source>
        <translation>RCVD</translation>
    </message>
    <message>
        <source>SAVE QSO</source>
        <translation>SAVE QSO</translation>
    </message>
    <message>
        <source>Generate QSL</source>
        <translation>Generate QSL</translation>
    </message>
    <message>
        <source>Create PDF</source>
        <translation>Create PDF</translation>
    </message>
    <message>
        <source>Create ADIF</source>
        <translation>Create ADIF</translation>
    </message>
    <message>
        <source>⚙ Settings</source>
        <translation>⚙ Settings</translation>
    </message>
    <message>
        <source>Gagal: %1</source>
        <translation>Failed: %1</translation>
    </message>
    <message>
        <source>Membuat file ADIF...</source>
        <translation>Writing the ADIF file...</translation>
    </message>
    <message>
        <source>Data log JSON tidak ditemukan.</source>
        <translation>The JSON log was not found.</translation>
    </message>
    <message>
        <source>Data JSON masih kosong.</source>
        <translation>The JSON log is still empty.</translation>
    </message>
    <message>
        <source>Gagal generate ADIF: %1</source>
        <translation>Could not write the ADIF file: %1</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>File ADIF berhasil diperbarui!
Lokasi: %1</source>
        <translation>ADIF file updated!
Folder: %1</translation>
    </message>
    <message>
        <source>Membuat PDF...</source>
        <translation>Writing the PDF...</translation>
    </message>
    <message>
        <source>Gagal membuat PDF: %1</source>
        <translation>Could not make the PDF: %1</translation>
    </message>
    <message>
        <source>Belum ada data log untuk dibuatkan PDF.</source>
        <translation>There is no log yet to make a PDF of.</translation>
    </message>
    <message>
        <source>Data log kosong.</source>
        <translation>The log is empty.</translation>
    </message>
    <message>
        <source>PDF Berhasil Disimpan!
File: %1</source>
        <translation>PDF Saved!
File: %1</translation>
    </message>
    <message>
        <source>Data dengan %1 sudah tersimpan pada %2 oleh %3</source>
        <translation>A contact with %1 was already saved at %2 by %3</translation>
    </message>
    <message>
        <source> (operator %1)</source>
        <translation> (operator %1)</translation>
    </message>
    <message>
        <source>Gagal menghapus data: %1</source>
        <translation>Could not delete the contact: %1</translation>
    </message>
    <message>
        <source>Sukses</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>Data QSO telah dihapus.</source>
        <translation>The QSO was deleted.</translation>
    </message>
    <message>
        <source>SERVER BARU: %1 QSO, %2 stasiun</source>
        <translation>NEW SERVER: %1 QSO, %2 stations</translation>
    </message>
    <message>
        <source>SERVER: %1 QSO, %2 stasiun</source>
        <translation>SERVER: %1 QSO, %2 stations</translation>
    </message>
    <message>
        <source>, %1 tidak ada di server</source>
        <translation>, %1 not on the server</translation>
    </message>
    <message>
        <source>SERVER: offline, %1 menunggu</source>
        <translation>SERVER: offline, %1 waiting</translation>
    </message>
    <message>
        <source>Server event ini baru bagi log ini (dibuat ulang, dipulihkan dari cadangan, atau database lain). QSO stasiun ini yang tidak ada di server dikirim ulang; QSO stasiun lain yang tidak ada di server tetap disimpan dan ditandai.</source>
        <translation>This event server is new to this log (made again, restored from a backup, or another database). This station&apos;s QSOs that the server lacks are sent again; other stations&apos; QSOs that the server lacks are kept and marked.</translation>
    </message>
    <message>
        <source>Server event: %1</source>
        <translation>Event server: %1</translation>
    </message>
    <message>
        <source>Gagal menulis file lokal event: %1</source>
        <translation>Could not write the event&apos;s local files: %1</translation>
    </message>
    <message>
        <source>QSO berikut ditolak server dan dipindahkan dari log event ke %1 (ditandai di tabel):
%2</source>
        <translation>The server refused these QSOs; they were moved from the event&apos;s log to %1 (marked in the table):
%2</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Data QSO ini tidak ada lagi di file log. Tabel telah dimuat ulang.</source>
        <translation>This QSO is no longer in the log file. The table was loaded again.</translation>
    </message>
    <message>
        <source>File log telah berubah, tidak ada data yang diubah. Tabel telah dimuat ulang.</source>
        <translation>The log file has changed; nothing was changed. The table was loaded again.</translation>
    </message>
    <message>
        <source>Gagal menyimpan perubahan: %1</source>
        <translation>Could not save the change: %1</translation>
    </message>
    <message>
        <source>QSO telah diubah, tetapi file ADIF belum mengikuti: %1
File ADIF akan dibuat ulang saat logger dibuka lagi.</source>
        <translation>The QSO was changed, but the ADIF file did not follow: %1
The ADIF file will be made again when the logger opens next.</translation>
    </message>
    <message>
        <source>Konfirmasi</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Hapus data QSO ini?</source>
        <translation>Delete this QSO?</translation>
    </message>
    <message>
        <source>&amp;Berkas</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Simpan QSO</source>
        <translation>&amp;Save QSO</translation>
    </message>
    <message>
        <source>Buat kartu &amp;QSL</source>
        <translation>Generate &amp;QSL</translation>
    </message>
    <message>
        <source>Buat &amp;PDF logbook</source>
        <translation>Create &amp;PDF</translation>
    </message>
    <message>
        <source>Buat &amp;ADIF</source>
        <translation>Create &amp;ADIF</translation>
    </message>
    <message>
        <source>P&amp;engaturan…</source>
        <translation>&amp;Settings…</translation>
    </message>
    <message>
        <source>7ZQK Logger</source>
        <translation>7ZQK Logger</translation>
    </message>
    <message>
        <source>Logger QSO untuk stasiun event: catat QSO, cari callsign, ekspor ADIF dan cetak logbook.</source>
        <translation>Contact logger of an event station: log contacts, look callsigns up, export ADIF and print the logbook.</translation>
    </message>
    <message>
        <source>Waktu QSO tidak valid: %1
Gunakan YYYYMMDD HHMMSS atau HHMMSS (UTC), tidak lebih dari waktu sekarang.</source>
        <translation>Invalid QSO time: %1
Use YYYYMMDD HHMMSS or HHMMSS (UTC), not later than now.</translation>
    </message>
    <message>
        <source>UTC: sekarang</source>
        <translation>UTC: now</translation>
    </message>
    <message>
        <source>Waktu UTC QSO yang dicatat terlambat: YYYYMMDD HHMMSS, atau HHMMSS untuk hari ini. Kosong: sekarang. (Ctrl+T)</source>
        <translation>UTC time of a QSO logged late: YYYYMMDD HHMMSS, or HHMMSS for today. Empty: now. (Ctrl+T)</translation>
    </message>
    <message>
        <source>Statistik</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>&amp;Sunting</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>Import ADIF</source>
        <translation>Import ADIF</translation>
    </message>
    <message>
        <source>File ADIF (*.adi *.adif *.adx);;Semua file (*)</source>
        <translation>ADIF files (*.adi *.adif *.adx);;All files (*)</translation>
    </message>
    <message>
        <source>Mengimpor ADIF...</source>
        <translation>Importing ADIF...</translation>
    </message>
    <message>
        <source>Gagal import ADIF: %1</source>
        <translation>ADIF import failed: %1</translation>
    </message>
    <message>
        <source>%1 diimpor, %2 duplikat, %3 ditolak</source>
        <translation>%1 imported, %2 duplicates, %3 refused</translation>
    </message>
    <message>
        <source>Daftar: %1</source>
        <translation>List: %1</translation>
    </message>
    <message>
        <source>File ADIF langsung: %1</source>
        <translation>Live ADIF file: %1</translation>
    </message>
    <message>
        <source>&amp;Import ADIF…</source>
        <translation>&amp;Import ADIF…</translation>
    </message>
    <message>
        <source>event tidak lagi di server</source>
        <translation>the event is no longer on the server</translation>
    </message>
    <message>
        <source>Cari QSO: callsign, nama, provinsi, operator, band, mode atau tanggal (Ctrl+F)</source>
        <translation>Find QSOs: callsign, name, province, operator, band, mode or date (Ctrl+F)</translation>
    </message>
    <message>
        <source>Memuat daftar dari server…</source>
        <translation>Loading the list from the server…</translation>
    </message>
    <message>
        <source>Gagal membaca QSO terhapus: %1</source>
        <translation>Could not read the deleted QSOs: %1</translation>
    </message>
    <message>
        <source>Daftar QSO terhapus telah berubah. Daftar telah dimuat ulang.</source>
        <translation>The list of deleted QSOs has changed. The list was reloaded.</translation>
    </message>
    <message>
        <source>Gagal mengembalikan data: %1</source>
        <translation>Could not restore the data: %1</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Tidak ada QSO terhapus untuk dikembalikan.</source>
        <translation>There is no deleted QSO to restore.</translation>
    </message>
    <message>
        <source>Daftar QSO terhapus tidak dapat dibaca dari server: %1</source>
        <translation>The list of deleted QSOs cannot be read from the server: %1</translation>
    </message>
    <message>
        <source>Server tidak terhubung: QSO %1 dikembalikan saat server terhubung lagi.</source>
        <translation>Server not connected: QSO %1 is restored when the server is connected again.</translation>
    </message>
    <message>
        <source>QSO %1 telah dihapus di server oleh %2; perubahan tidak disimpan.</source>
        <translation>QSO %1 was deleted on the server by %2; the change was not saved.</translation>
    </message>
    <message>
        <source>Kembalikan QSO terhapus</source>
        <translation>Restore deleted QSO</translation>
    </message>
    <message>
        <source>Cari</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>&amp;Terhapus…</source>
        <translation>&amp;Deleted…</translation>
    </message>
    <message>
        <source>waktu tidak diketahui</source>
        <translation>time unknown</translation>
    </message>
    <message>
        <source>File log telah berubah, tidak ada data yang dihapus. Tabel telah dimuat ulang.</source>
        <translation>The log file has changed; nothing was deleted. The table was loaded again.</translation>
    </message>
    <message>
        <source>Menghapus QSO...</source>
        <translation>Deleting the QSO...</translation>
    </message>
    <message>
        <source>Memuat ulang log...</source>
        <translation>Reloading the log...</translation>
    </message>
    <message>
        <source>event bersama hanya dapat diimpor dari jendela logger (Berkas &gt; Import ADIF…).</source>
        <translation>a shared event can only be imported from the logger&apos;s window (File &gt; Import ADIF…).</translation>
    </message>
    <message>
        <source>nama event tidak valid: %1</source>
        <translation>invalid event name: %1</translation>
    </message>
    <message>
        <source>Daftar tidak dapat ditulis: %1</source>
        <translation>The list cannot be written: %1</translation>
    </message>
    <message>
        <source>Import ADIF sebelumnya masih dikirim ke server.</source>
        <translation>The previous ADIF import is still being sent to the server.</translation>
    </message>
    <message>
        <source>Mengembalikan QSO...</source>
        <translation>Restoring the QSO...</translation>
    </message>
    <message>
        <source>Membaca log...</source>
        <translation>Reading the log...</translation>
    </message>
    <message>
        <source>Menyimpan perubahan...</source>
        <translation>Saving the changes...</translation>
    </message>
</context>
<context>
    <name>logger::RemovedWindow</name>
    <message>
        <source>DIHAPUS (UTC)</source>
        <translation>DELETED (UTC)</translation>
    </message>
    <message>
        <source>OLEH</source>
        <translation>BY</translation>
    </message>
    <message>
        <source>CALLSIGN</source>
        <translation>CALLSIGN</translation>
    </message>
    <message>
        <source>DATE</source>
        <translation>DATE</translation>
    </message>
    <message>
        <source>TIME</source>
        <translation>TIME</translation>
    </message>
    <message>
        <source>BAND</source>
        <translation>BAND</translation>
    </message>
    <message>
        <source>MODE</source>
        <translation>MODE</translation>
    </message>
    <message>
        <source>QSO Terhapus - %1</source>
        <translation>Deleted QSOs - %1</translation>
    </message>
    <message>
        <source>QSO yang dihapus dari event %1, terbaru di atas</source>
        <translation>QSOs deleted from event %1, newest first</translation>
    </message>
    <message>
        <source>Muat Ulang</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>Tutup</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Kembalikan</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Memuat…</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>Tidak ada QSO terhapus di event ini.</source>
        <translation>No deleted QSOs in this event.</translation>
    </message>
    <message numerus="yes">
        <source>%n QSO terhapus. Pilih satu lalu tekan &quot;Kembalikan&quot; (Enter).</source>
        <translation>
            <numerusform>%n deleted QSO. Choose it and press &quot;Restore&quot; (Enter).</numerusform>
            <numerusform>%n deleted QSOs. Choose one and press &quot;Restore&quot; (Enter).</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>logger::Report</name>
    <message>
        <source>libharu gagal (kode 0x%1, detail %2)</source>
        <translation>libharu failed (code 0x%1, detail %2)</translation>
    </message>
    <message>
        <source>tidak ada font Unicode (DejaVu Sans) untuk menulis &quot;%1&quot;</source>
        <translation>no Unicode font (DejaVu Sans) to write &quot;%1&quot;</translation>
    </message>
    <message>
        <source>font %1 tidak dapat dimuat</source>
        <translation>the font %1 cannot be loaded</translation>
    </message>
    <message>
        <source>dokumen PDF tidak dapat dibuat</source>
        <translation>the PDF document cannot be made</translation>
    </message>
    <message>
        <source>folder %1 tidak dapat dibuat</source>
        <translation>the folder %1 cannot be created</translation>
    </message>
</context>
<context>
    <name>logger::RigConnection</name>
    <message>
        <source>parameter tidak valid</source>
        <translation>invalid parameter</translation>
    </message>
    <message>
        <source>konfigurasi tidak valid (port, kecepatan)</source>
        <translation>invalid configuration (port, speed)</translation>
    </message>
    <message>
        <source>rig tidak menjawab (waktu habis)</source>
        <translation>the rig did not answer (timeout)</translation>
    </message>
    <message>
        <source>port tidak dapat dibuka atau koneksi terputus</source>
        <translation>the port cannot be opened or the connection was lost</translation>
    </message>
    <message>
        <source>jawaban rig tidak dimengerti</source>
        <translation>the rig&apos;s answer was not understood</translation>
    </message>
    <message>
        <source>perintah ditolak rig</source>
        <translation>command refused by the rig</translation>
    </message>
    <message>
        <source>tidak didukung oleh rig ini</source>
        <translation>not supported by this rig</translation>
    </message>
    <message>
        <source>rig tidak menyala</source>
        <translation>the rig is not switched on</translation>
    </message>
    <message>
        <source>Model rig tidak valid: %1</source>
        <translation>Invalid rig model: %1</translation>
    </message>
    <message>
        <source>Kecepatan rig tidak valid: %1</source>
        <translation>Invalid rig speed: %1</translation>
    </message>
    <message>
        <source>model rig %1 tidak dikenal</source>
        <translation>unknown rig model %1</translation>
    </message>
    <message>
        <source>rig tidak terhubung</source>
        <translation>rig not connected</translation>
    </message>
</context>
<context>
    <name>logger::RigSettingsRow</name>
    <message>
        <source>Tes</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Model rig tidak valid: %1</source>
        <translation>Invalid rig model: %1</translation>
    </message>
    <message>
        <source>Menghubungkan...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>%1 MHz %2</source>
        <translation>%1 MHz %2</translation>
    </message>
    <message>
        <source>Gagal: %1</source>
        <translation>Failed: %1</translation>
    </message>
    <message>
        <source>Model %1</source>
        <translation>Model %1</translation>
    </message>
    <message>
        <source>Pilih rig, atau ketik merek atau nama untuk mencari. Hamlib NET rigctl: rig melalui rigctld.</source>
        <translation>Choose the rig, or type a maker or a name to search. Hamlib NET rigctl: a rig through rigctld.</translation>
    </message>
    <message>
        <source>host:port untuk rigctld, atau port serial (misal /dev/ttyUSB0)</source>
        <translation>host:port for rigctld, or a serial port (e.g. /dev/ttyUSB0)</translation>
    </message>
    <message>
        <source>Kecepatan port serial (baud)</source>
        <translation>Serial port speed (baud)</translation>
    </message>
    <message>
        <source>Bawaan</source>
        <translation>Default</translation>
    </message>
</context>
<context>
    <name>logger::RigStatus</name>
    <message>
        <source>RIG: </source>
        <translation>RIG: </translation>
    </message>
    <message>
        <source>RIG %1 %2 %3</source>
        <translation>RIG %1 %2 %3</translation>
    </message>
    <message>
        <source>RIG: tidak terhubung</source>
        <translation>RIG: not connected</translation>
    </message>
    <message>
        <source>(disimpan sebagai %1)</source>
        <translation>(saved as %1)</translation>
    </message>
</context>
<context>
    <name>logger::SettingsWindow</name>
    <message>
        <source>Station &amp; Event Settings</source>
        <translation>Station &amp; Event Settings</translation>
    </message>
    <message>
        <source>CONFIGURATION</source>
        <translation>CONFIGURATION</translation>
    </message>
    <message>
        <source>Hapus Event</source>
        <translation>Delete Event</translation>
    </message>
    <message>
        <source>Pilih Event Ada :</source>
        <translation>Existing Event :</translation>
    </message>
    <message>
        <source>Misal: HUT_SULTENG</source>
        <translation>E.g. HUT_SULTENG</translation>
    </message>
    <message>
        <source>Buat Event Baru :</source>
        <translation>New Event :</translation>
    </message>
    <message>
        <source>My Call :</source>
        <translation>My Call :</translation>
    </message>
    <message>
        <source>Callsign Operator</source>
        <translation>Operator callsign</translation>
    </message>
    <message>
        <source>Operator :</source>
        <translation>Operator :</translation>
    </message>
    <message>
        <source>My Grid :</source>
        <translation>My Grid :</translation>
    </message>
    <message>
        <source>Mode :</source>
        <translation>Mode :</translation>
    </message>
    <message>
        <source>Band :</source>
        <translation>Band :</translation>
    </message>
    <message>
        <source>Freq (MHz) :</source>
        <translation>Freq (MHz) :</translation>
    </message>
    <message>
        <source>Rig :</source>
        <translation>Rig :</translation>
    </message>
    <message>
        <source>Save &amp;&amp; Switch Event</source>
        <translation>Save &amp;&amp; Switch Event</translation>
    </message>
    <message>
        <source>Server event :</source>
        <translation>Event server :</translation>
    </message>
    <message>
        <source>host=... dbname=... user=...</source>
        <translation>host=... dbname=... user=...</translation>
    </message>
    <message>
        <source>Tes</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Server event kosong: event hanya di file lokal.</source>
        <translation>No event server: the event is in the local files only.</translation>
    </message>
    <message>
        <source>Menghubungi server...</source>
        <translation>Contacting the server...</translation>
    </message>
    <message>
        <source>Peringatan</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>DAILY_LOG adalah log bawaan utama dan tidak boleh dihapus!</source>
        <translation>DAILY_LOG is the main built-in log and cannot be deleted!</translation>
    </message>
    <message>
        <source>Konfirmasi Hapus</source>
        <translation>Confirm Delete</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Gagal menghapus file event: %1</source>
        <translation>Could not delete the event&apos;s files: %1</translation>
    </message>
    <message>
        <source>Sukses</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>Event &apos;%1&apos; berhasil dihapus.</source>
        <translation>Event &apos;%1&apos; deleted.</translation>
    </message>
    <message>
        <source>Nama Event tidak boleh kosong!</source>
        <translation>The event name cannot be empty!</translation>
    </message>
    <message>
        <source>Nama Event tidak valid: %1</source>
        <translation>Invalid event name: %1</translation>
    </message>
    <message>
        <source>Frekuensi tidak valid: %1</source>
        <translation>Invalid frequency: %1</translation>
    </message>
    <message>
        <source>Bahasa :</source>
        <translation>Language :</translation>
    </message>
    <message>
        <source>Port rig :</source>
        <translation>Rig port :</translation>
    </message>
    <message>
        <source>Connection string PostgreSQL, tanpa password (password di ~/.pgpass). Kosong: event hanya di file lokal.</source>
        <translation>PostgreSQL connection string, without the password (the password goes in ~/.pgpass). Empty: the event is kept in local files only.</translation>
    </message>
    <message>
        <source>Apakah Anda yakin ingin menghapus Event: &apos;%1&apos;?
Semua data log JSON dan ADIF terkait event ini akan dihapus permanen!</source>
        <translation>Are you sure you want to delete the event &apos;%1&apos;?
All of its JSON and ADIF log data will be deleted for good!</translation>
    </message>
</context>
<context>
    <name>logger::StatisticsWindow</name>
    <message>
        <source>Statistik - %1</source>
        <translation>Statistics - %1</translation>
    </message>
    <message>
        <source>Statistik %1</source>
        <translation>Statistics %1</translation>
    </message>
    <message>
        <source>Muat ulang</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>kontak</source>
        <translation>contacts</translation>
    </message>
    <message>
        <source>stasiun berbeda</source>
        <translation>different stations</translation>
    </message>
    <message>
        <source>kontak pertama</source>
        <translation>first contact</translation>
    </message>
    <message>
        <source>kontak terakhir</source>
        <translation>last contact</translation>
    </message>
    <message>
        <source>Band dan mode</source>
        <translation>Bands and modes</translation>
    </message>
    <message>
        <source>Membaca log...</source>
        <translation>Reading the log...</translation>
    </message>
    <message>
        <source>Statistik</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Gagal membaca log: %1</source>
        <translation>Could not read the log: %1</translation>
    </message>
    <message>
        <source>Provinsi</source>
        <translation>Province</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>Kontak per jam (UTC)</source>
        <translation>Contacts per hour (UTC)</translation>
    </message>
    <message>
        <source>Kontak per hari (UTC)</source>
        <translation>Contacts per day (UTC)</translation>
    </message>
    <message>
        <source>Kontak per bulan (UTC)</source>
        <translation>Contacts per month (UTC)</translation>
    </message>
    <message>
        <source>Kontak</source>
        <translation>Contacts</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>Jumlah</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>Lainnya</source>
        <translation>Others</translation>
    </message>
    <message>
        <source>Tidak diketahui</source>
        <translation>Unknown</translation>
    </message>
</context>
<context>
    <name>logger::WsjtxListener</name>
    <message>
        <source>alamat dan port sudah dipakai program lain</source>
        <translation>the address and port are already used by another program</translation>
    </message>
    <message>
        <source>alamat ini bukan milik komputer ini</source>
        <translation>this address does not belong to this computer</translation>
    </message>
    <message>
        <source>izin ditolak (port di bawah 1024?)</source>
        <translation>permission denied (a port below 1024?)</translation>
    </message>
    <message>
        <source>sumber daya sistem habis</source>
        <translation>the system ran out of resources</translation>
    </message>
    <message>
        <source>jenis alamat ini tidak didukung</source>
        <translation>this kind of address is not supported</translation>
    </message>
</context>
<context>
    <name>tandamo</name>
    <message>
        <source>Gagal menerbitkan web: %1</source>
        <translation>Could not publish the web page: %1</translation>
    </message>
    <message>
        <source>Dibatalkan: %1 kartu dibuat; halaman web tidak diubah.</source>
        <translation>Cancelled: %1 cards made; the web page was not changed.</translation>
    </message>
</context>
<context>
    <name>tandamo::BatchRun</name>
    <message>
        <source>PDF QSL SEMUA</source>
        <translation>PDF QSL ALL</translation>
    </message>
    <message>
        <source>Batal</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Dibatalkan: %1 dari %2 QSL dibuat.</source>
        <translation>Cancelled: %1 of %2 QSL cards made.</translation>
    </message>
    <message>
        <source>%1 QSL berhasil dibuat.</source>
        <translation>%1 QSL cards made.</translation>
    </message>
    <message>
        <source>

Gagal (%1):</source>
        <translation>

Failed (%1):</translation>
    </message>
    <message>
        <source>
... dan %1 lainnya</source>
        <translation>
... and %1 more</translation>
    </message>
</context>
<context>
    <name>tandamo::Cards</name>
    <message>
        <source>kontak tidak memiliki field CALL</source>
        <translation>the contact has no CALL field</translation>
    </message>
    <message>
        <source>PDF gagal dibuat (libharu 0x%1, %2)</source>
        <translation>the PDF could not be made (libharu 0x%1, %2)</translation>
    </message>
    <message>
        <source>PDF gagal dibuat: libharu tidak tersedia</source>
        <translation>the PDF could not be made: libharu is not available</translation>
    </message>
    <message>
        <source>data kartu bukan JSON yang sah</source>
        <translation>the card&apos;s data is not valid JSON</translation>
    </message>
    <message>
        <source>folder %1 tidak dapat dibuat</source>
        <translation>the folder %1 cannot be created</translation>
    </message>
    <message>
        <source>JPEG gagal dibuat: %1</source>
        <translation>the JPEG could not be made: %1</translation>
    </message>
    <message>
        <source>JSON tidak sah (%1)</source>
        <translation>invalid JSON (%1)</translation>
    </message>
    <message>
        <source>%1: bukan daftar kontak</source>
        <translation>%1: not a list of contacts</translation>
    </message>
</context>
<context>
    <name>tandamo::ContactListModel</name>
    <message>
        <source>PDF QSL ✓</source>
        <translation>PDF QSL ✓</translation>
    </message>
    <message>
        <source>PDF QSL</source>
        <translation>PDF QSL</translation>
    </message>
</context>
<context>
    <name>tandamo::ContactListView</name>
    <message>
        <source>Memuat daftar QSO…</source>
        <translation>Loading the contact list…</translation>
    </message>
</context>
<context>
    <name>tandamo::LoggerApp</name>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Gagal membaca settings: %1</source>
        <translation>Could not read the settings: %1</translation>
    </message>
    <message>
        <source>Gagal menyimpan settings: %1</source>
        <translation>Could not save the settings: %1</translation>
    </message>
    <message>
        <source>ADIF Logger </source>
        <translation>ADIF Logger </translation>
    </message>
    <message>
        <source>⚙ SETTINGS</source>
        <translation>⚙ SETTINGS</translation>
    </message>
    <message>
        <source>Nama Event: -</source>
        <translation>Event Name: -</translation>
    </message>
    <message>
        <source>/ My Callsign : -</source>
        <translation>/ My Callsign : -</translation>
    </message>
    <message>
        <source>PDF QSL SEMUA</source>
        <translation>PDF QSL ALL</translation>
    </message>
    <message>
        <source>Generate Qsl to Pdf 7ZQK - %1 [%2]</source>
        <translation>Generate Qsl to Pdf 7ZQK - %1 [%2]</translation>
    </message>
    <message>
        <source>Nama Event: %1</source>
        <translation>Event Name: %1</translation>
    </message>
    <message>
        <source> / My Callsign : %1</source>
        <translation> / My Callsign : %1</translation>
    </message>
    <message>
        <source>Gagal membuat QSL: %1</source>
        <translation>Could not make the QSL card: %1</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>Buat ulang %1 kartu yang sudah ada?</source>
        <translation>Make the %1 existing cards again?</translation>
    </message>
    <message>
        <source>Selesai</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>&amp;Berkas</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>Buat &amp;semua kartu QSL</source>
        <translation>PDF QSL &amp;all</translation>
    </message>
    <message>
        <source>Buka &amp;folder kartu</source>
        <translation>Open the cards&apos; &amp;folder</translation>
    </message>
    <message>
        <source>&amp;Tata letak kartu…</source>
        <translation>Card &amp;layout…</translation>
    </message>
    <message>
        <source>7ZQK QSL Cards</source>
        <translation>7ZQK QSL Cards</translation>
    </message>
    <message>
        <source>Pembuat kartu QSL stasiun event: daftar QSO event dan kartu QSL sebagai PDF.</source>
        <translation>QSL card maker of an event station: the event&apos;s contacts and their QSL cards as PDF files.</translation>
    </message>
    <message>
        <source>DATE</source>
        <translation>DATE</translation>
    </message>
    <message>
        <source>TIME</source>
        <translation>TIME</translation>
    </message>
    <message>
        <source>CALLSIGN</source>
        <translation>CALLSIGN</translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>NAME</translation>
    </message>
    <message>
        <source>MODE</source>
        <translation>MODE</translation>
    </message>
    <message>
        <source>BAND</source>
        <translation>BAND</translation>
    </message>
    <message>
        <source>FREQ</source>
        <translation>FREQ</translation>
    </message>
    <message>
        <source>ACTION</source>
        <translation>ACTION</translation>
    </message>
    <message>
        <source>PUBLISH WEB</source>
        <translation>PUBLISH WEB</translation>
    </message>
    <message>
        <source>Menerbitkan web</source>
        <translation>Publishing the web page</translation>
    </message>
    <message>
        <source>Gagal menerbitkan web: %1</source>
        <translation>Could not publish the web page: %1</translation>
    </message>
    <message>
        <source>Gagal menandai QSL terkirim: %1</source>
        <translation>Could not mark the QSL as sent: %1</translation>
    </message>
    <message>
        <source>QSL untuk %1 berhasil dibuat!</source>
        <translation>QSL for %1 made!</translation>
    </message>
</context>
<context>
    <name>tandamo::SettingsWindow</name>
    <message>
        <source>Settings &amp; QSL Preview</source>
        <translation>Settings &amp; QSL Preview</translation>
    </message>
    <message>
        <source>PREVIEW NAME</source>
        <translation>PREVIEW NAME</translation>
    </message>
    <message>
        <source>CONFIGURATION</source>
        <translation>CONFIGURATION</translation>
    </message>
    <message>
        <source>Event: %1</source>
        <translation>Event: %1</translation>
    </message>
    <message>
        <source> / My Call: %1</source>
        <translation> / My Call: %1</translation>
    </message>
    <message>
        <source>TEXT COLORS</source>
        <translation>TEXT COLORS</translation>
    </message>
    <message>
        <source>PILIH WARNA CALLSIGN</source>
        <translation>CHOOSE CALLSIGN COLOUR</translation>
    </message>
    <message>
        <source>PILIH WARNA NAMA</source>
        <translation>CHOOSE NAME COLOUR</translation>
    </message>
    <message>
        <source>ADJUST POSITION (SLIDER)</source>
        <translation>ADJUST POSITION (SLIDER)</translation>
    </message>
    <message>
        <source>SAVE SETTINGS</source>
        <translation>SAVE SETTINGS</translation>
    </message>
    <message>
        <source>LIVE PREVIEW (Canvas Scale)</source>
        <translation>LIVE PREVIEW (Canvas Scale)</translation>
    </message>
    <message>
        <source>Pilih Warna Callsign</source>
        <translation>Choose the Callsign Colour</translation>
    </message>
    <message>
        <source>Pilih Warna Nama</source>
        <translation>Choose the Name Colour</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>Settings berhasil disimpan!</source>
        <translation>Settings saved!</translation>
    </message>
    <message>
        <source>Bahasa :</source>
        <translation>Language :</translation>
    </message>
</context>
<context>
    <name>tandamo::Web</name>
    <message>
        <source>folder %1 tidak dapat dibuat</source>
        <translation>the folder %1 cannot be created</translation>
    </message>
    <message>
        <source>berkas halaman web tidak ada dalam program</source>
        <translation>the web page&apos;s files are missing from the program</translation>
    </message>
    <message>
        <source>Web tersimpan di %1: %2 kontak, %3 stasiun; %4 kartu dibuat, %5 tetap.</source>
        <translation>Web page saved in %1: %2 contacts, %3 stations; %4 cards made, %5 kept.</translation>
    </message>
</context>
</TS>
