<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>BootPreview</name>
    <message>
        <source>The dump did not show a picture: it may not boot.</source>
        <translation>ダンプは画面を表示しませんでした：起動しない可能性があります。</translation>
    </message>
</context>
<context>
    <name>Console</name>
    <message>
        <source>Save log...</source>
        <translation>ログを保存...</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>クリア</translation>
    </message>
    <message>
        <source>Text files (*.txt);;All files (*)</source>
        <translation>テキストファイル (*.txt);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>The log could not be saved: %1</source>
        <translation>ログを保存できませんでした：%1</translation>
    </message>
    <message>
        <source>Open backup folder</source>
        <translation>バックアップフォルダーを開く</translation>
    </message>
    <message>
        <source>The backup folder %1 could not be created.</source>
        <translation>バックアップフォルダー %1 を作成できませんでした。</translation>
    </message>
    <message>
        <source>No save has been backed up yet; Write RAM stores a backup in %1 before it writes.</source>
        <translation>まだバックアップされたセーブはありません。RAM 書き込みは書き込みの前に %1 にバックアップを保存します。</translation>
    </message>
    <message>
        <source>No file manager could open the backup folder: %1</source>
        <translation>バックアップフォルダーを開けるファイルマネージャーがありません：%1</translation>
    </message>
</context>
<context>
    <name>DumpCheck</name>
    <message>
        <source>CRC32: %1</source>
        <translation>CRC32: %1</translation>
    </message>
    <message>
        <source>SHA-1: %1</source>
        <translation>SHA-1: %1</translation>
    </message>
    <message>
        <source>Not a known good dump (CRC32 %1)</source>
        <translation type="vanished">既知の正常なダンプではありません (CRC32 %1)</translation>
    </message>
    <message>
        <source>Verified good dump: %1</source>
        <translation type="vanished">正常なダンプと確認されました: %1</translation>
    </message>
    <message>
        <source>The game database lists %1 bytes of ROM for %2; %3 bytes were dumped.</source>
        <translation>ゲームデータベースでは %2 の ROM は %1 バイトですが、%3 バイトがダンプされました。</translation>
    </message>
    <message>
        <source>Header checksum OK</source>
        <translation>ヘッダーチェックサム OK</translation>
    </message>
    <message>
        <source>Header checksum mismatch: expected 0x%1, found 0x%2</source>
        <translation>ヘッダーチェックサムが一致しません: 期待値 0x%1、実際の値 0x%2</translation>
    </message>
    <message>
        <source>Global checksum OK</source>
        <translation>グローバルチェックサム OK</translation>
    </message>
    <message>
        <source>Global checksum mismatch: expected 0x%1, found 0x%2</source>
        <translation>グローバルチェックサムが一致しません: 期待値 0x%1、実際の値 0x%2</translation>
    </message>
    <message>
        <source>Complement check OK</source>
        <translation>補数チェック OK</translation>
    </message>
    <message>
        <source>Complement check mismatch: expected 0x%1, found 0x%2</source>
        <translation>補数チェックが一致しません: 期待値 0x%1、実際の値 0x%2</translation>
    </message>
    <message>
        <source>Known good dump: %1</source>
        <translation>既知の正常なダンプです: %1</translation>
    </message>
    <message>
        <source>CRC-32 matches %1, but SHA-1 does not: not a known-good dump</source>
        <translation>CRC-32 は %1 と一致しますが SHA-1 が一致しません: 既知の正常なダンプではありません</translation>
    </message>
    <message>
        <source>Not in the known-good list (CRC32 %1)</source>
        <translation>既知の正常なダンプの一覧にありません (CRC32 %1)</translation>
    </message>
    <message>
        <source>Warning: every byte of the dump is 0x%1: an empty slot, dirty contacts or the wrong voltage?</source>
        <translation>警告：ダンプのすべてのバイトが 0x%1 です：スロットが空、端子の汚れ、または電圧の誤りでは？</translation>
    </message>
    <message>
        <source>The header says %1 of ROM; the dump holds %2.</source>
        <translation>ヘッダーでは ROM は %1 です。ダンプは %2 です。</translation>
    </message>
    <message>
        <source>Info measured %1 of ROM; the dump holds %2.</source>
        <translation>「情報」の測定では ROM は %1 です。ダンプは %2 です。</translation>
    </message>
    <message>
        <source>The header says %1 of save memory; the file holds %2.</source>
        <translation>ヘッダーではセーブメモリは %1 です。ファイルは %2 です。</translation>
    </message>
    <message>
        <source>The game list says %1 of save memory; the file holds %2.</source>
        <translation>ゲームリストではセーブメモリは %1 です。ファイルは %2 です。</translation>
    </message>
    <message>
        <source>Info measured %1 of save memory; the file holds %2.</source>
        <translation>「情報」の測定ではセーブメモリは %1 です。ファイルは %2 です。</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>%1 B</source>
        <translation>%1 B</translation>
    </message>
    <message>
        <source>The header says this cartridge has no save memory: the file holds what the bus returned.</source>
        <translation>ヘッダーではこのカートリッジにセーブメモリはありません。ファイルの内容はバスが返した値です。</translation>
    </message>
    <message>
        <source>Warning: every byte of the save is 0x%1: no save memory answered, it was never written, or the contacts are dirty?</source>
        <translation>警告：セーブのすべてのバイトが 0x%1 です：セーブメモリが応答しない、一度も書き込まれていない、または端子の汚れでは？</translation>
    </message>
    <message>
        <source>The file has %1 bytes; the first %2 were written.</source>
        <translation>ファイルは %1 バイトです。先頭の %2 バイトを書き込みました。</translation>
    </message>
</context>
<context>
    <name>FamicomThread</name>
    <message>
        <source>Can not found device.</source>
        <translation>デバイスが見つかりません。</translation>
    </message>
    <message>
        <source>Initialize device error.</source>
        <translation>デバイスの初期化に失敗しました。</translation>
    </message>
    <message>
        <source>Read file :</source>
        <translation>ファイル読み込み:</translation>
    </message>
    <message>
        <source>Open File error.</source>
        <translation>ファイルを開けません。</translation>
    </message>
    <message>
        <source>Read File error.</source>
        <translation>ファイルの読み込みに失敗しました。</translation>
    </message>
    <message>
        <source>Read %1 Bytes</source>
        <translation>%1 バイトを読み込みました</translation>
    </message>
    <message>
        <source>Save file error.</source>
        <translation>ファイルの保存に失敗しました。</translation>
    </message>
    <message>
        <source>Transferred %1 bytes in %2 s (%3 KiB/s).</source>
        <translation type="vanished">%1 バイトを %2 秒で転送しました (%3 KiB/s)。</translation>
    </message>
    <message>
        <source>The file (%1 bytes) is larger than the flash chip (%2 bytes).</source>
        <translation>ファイル (%1 バイト) がフラッシュチップ (%2 バイト) より大きいです。</translation>
    </message>
    <message>
        <source>%1: Not a regular file.</source>
        <translation>%1: 通常のファイルではありません。</translation>
    </message>
    <message>
        <source>Backup of the cartridge save failed: the save could not be read whole.</source>
        <translation>カートリッジのセーブのバックアップに失敗しました：セーブを最後まで読み込めませんでした。</translation>
    </message>
    <message>
        <source>Nothing was written to the cartridge.</source>
        <translation>カートリッジには何も書き込んでいません。</translation>
    </message>
    <message>
        <source>Backup of the cartridge save failed: %1</source>
        <translation>カートリッジのセーブのバックアップに失敗しました：%1</translation>
    </message>
    <message>
        <source>Backup of the cartridge save: %1</source>
        <translation>カートリッジのセーブのバックアップ：%1</translation>
    </message>
    <message>
        <source>An old backup could not be removed: %1</source>
        <translation>古いバックアップを削除できませんでした：%1</translation>
    </message>
    <message>
        <source>the file could not be opened.</source>
        <translation>ファイルを開けませんでした。</translation>
    </message>
    <message>
        <source>The file has %1 bytes; the save size chosen is %2 bytes.</source>
        <translation>ファイルは %1 バイトです。選択したセーブサイズは %2 バイトです。</translation>
    </message>
    <message>
        <source>Transferred %1 bytes in %2 s (%3 KiB/s)</source>
        <translation>%1 バイトを %2 秒で転送（%3 KiB/s）</translation>
    </message>
    <message>
        <source>; verified %1 bytes in %2 s</source>
        <translation>、%1 バイトを %2 秒で検証</translation>
    </message>
    <message>
        <source>; backup read %1 bytes in %2 s</source>
        <translation>、バックアップ用に %1 バイトを %2 秒で読み込み</translation>
    </message>
    <message>
        <source>The file&apos;s clock could not be read; the cartridge&apos;s clock is left as it is.</source>
        <translation>ファイルの時計を読み取れませんでした。カートリッジの時計はそのままです。</translation>
    </message>
    <message>
        <source>The %1 bytes after the save do not hold clock registers; the cartridge&apos;s clock is left as it is.</source>
        <translation>セーブの後の %1 バイトは時計のレジスタではありません。カートリッジの時計はそのままです。</translation>
    </message>
    <message>
        <source>Clock: %1</source>
        <translation>時計：%1</translation>
    </message>
    <message>
        <source>The write could not be recorded: %1</source>
        <translation>書き込みを記録できませんでした：%1</translation>
    </message>
    <message>
        <source>%1: The file has %2 bytes; no cartridge ROM is larger than %3 bytes.</source>
        <translation>%1: ファイルは %2 バイトです。%3 バイトより大きいカートリッジ ROM はありません。</translation>
    </message>
    <message>
        <source>The file holds no clock after the save; the cartridge&apos;s clock is left as it is.</source>
        <translation>ファイルのセーブの後に時計のデータがありません。カートリッジの時計はそのままです。</translation>
    </message>
    <message>
        <source>The cartridge keeps no clock; the file holds the save alone.</source>
        <translation>カートリッジに時計はありません。ファイルにはセーブだけが入ります。</translation>
    </message>
    <message>
        <source>The cartridge keeps its save; a backup of it is in %1</source>
        <translation>カートリッジのセーブはそのままです。そのバックアップは %1 にあります</translation>
    </message>
    <message>
        <source>The cartridge holds the new save; the save it replaced is in the backup %1</source>
        <translation>カートリッジには新しいセーブが入っています。置き換えられたセーブはバックアップ %1 にあります</translation>
    </message>
    <message>
        <source>The cartridge&apos;s save may be partly erased or written; the save it held is in the backup %1</source>
        <translation>カートリッジのセーブは一部が消去または書き込まれている可能性があります。元のセーブはバックアップ %1 にあります</translation>
    </message>
    <message>
        <source>The board stopped answering at byte %1 of %2.</source>
        <translation>ボードが %1 バイト目（全 %2 バイト）で応答しなくなりました。</translation>
    </message>
    <message>
        <source>The board refused a write at byte %1 of %2.</source>
        <translation>ボードが %1 バイト目（全 %2 バイト）で書き込みを拒否しました。</translation>
    </message>
    <message>
        <source>The board stopped answering while the chip was erasing.</source>
        <translation>チップの消去中にボードが応答しなくなりました。</translation>
    </message>
    <message>
        <source>The cartridge reads back other bytes than were written, from byte %1 of %2.</source>
        <translation>カートリッジから読み戻したデータが書き込んだデータと異なります（%1 バイト目から、全 %2 バイト）。</translation>
    </message>
    <message>
        <source>The mapper script %1 failed.</source>
        <translation>マッパースクリプト %1 が失敗しました。</translation>
    </message>
    <message>
        <source>The new save was written whole but not checked to its end; the save it held is in the backup %1</source>
        <translation>新しいセーブは最後まで書き込まれましたが、最後まで照合できませんでした。元のセーブはバックアップ %1 にあります</translation>
    </message>
    <message>
        <source>The flash chip holds the whole file, not checked to its end.</source>
        <translation>フラッシュチップにはファイル全体が書き込まれていますが、最後まで照合できませんでした。</translation>
    </message>
    <message>
        <source>The flash chip is partly erased or programmed: write the file again before using the cartridge.</source>
        <translation>フラッシュチップは一部だけ消去または書き込まれた状態です。カートリッジを使う前にファイルをもう一度書き込んでください。</translation>
    </message>
    <message>
        <source>Not in the known-good list: reading the cartridge again to confirm the dump.</source>
        <translation>既知の正常ダンプのリストにありません：ダンプを確かめるため、カートリッジをもう一度読み込みます。</translation>
    </message>
    <message>
        <source>Second read matches: the dump is stable.</source>
        <translation>2回目の読み込みが一致しました：ダンプは安定しています。</translation>
    </message>
    <message>
        <source>%1 (%2 reads)</source>
        <translation>%1（%2 回）</translation>
    </message>
    <message>
        <source>Every byte was read the same twice after %1 reads; banks settled: %2.</source>
        <translation>すべてのバイトが2回同じ値で読み込まれました（%1 回の読み込み）。安定したバンク：%2。</translation>
    </message>
    <message>
        <source>Some bytes were never read the same twice in %1 reads, in banks %2: the contacts may be dirty. Nothing was written; clean the contacts and dump again.</source>
        <translation>一度も2回同じ値で読み込まれなかったバイトがあります（%1 回の読み込み、バンク %2）：端子が汚れている可能性があります。何も書き込まれていません。端子を清掃してもう一度ダンプしてください。</translation>
    </message>
    <message>
        <source>The second read differs in %1 bytes, in banks %2 (first at 0x%3): the contacts may be dirty. Nothing was written; clean the contacts and dump again.</source>
        <translation>2回目の読み込みで %1 バイトが異なります（バンク %2、最初は 0x%3）：端子が汚れている可能性があります。何も書き込まれていません。端子を清掃してもう一度ダンプしてください。</translation>
    </message>
    <message>
        <source>Every byte of the save was read the same twice after %1 reads.</source>
        <translation>セーブのすべてのバイトが2回同じ値で読み込まれました（%1 回の読み込み）。</translation>
    </message>
    <message>
        <source>Some bytes of the save were never read the same twice in %1 reads: the contacts may be dirty; clean them before writing the save.</source>
        <translation>セーブに一度も2回同じ値で読み込まれなかったバイトがあります（%1 回の読み込み）：端子が汚れている可能性があります。セーブを書き込む前に端子を清掃してください。</translation>
    </message>
    <message>
        <source>Some bytes of the save were never read the same twice in %1 reads: the contacts may be dirty. Nothing was written; clean the contacts and read the save again.</source>
        <translation>セーブに一度も2回同じ値で読み込まれなかったバイトがあります（%1 回の読み込み）：端子が汚れている可能性があります。何も書き込まれていません。端子を清掃してもう一度セーブを読み込んでください。</translation>
    </message>
    <message>
        <source>The second read of the save differs in %1 bytes (first at 0x%2): the contacts may be dirty; clean them before writing the save.</source>
        <translation>セーブの2回目の読み込みで %1 バイトが異なります（最初は 0x%2）：端子が汚れている可能性があります。セーブを書き込む前に端子を清掃してください。</translation>
    </message>
    <message>
        <source>The second read of the save differs in %1 bytes (first at 0x%2): the contacts may be dirty. Nothing was written; clean the contacts and read the save again.</source>
        <translation>セーブの2回目の読み込みで %1 バイトが異なります（最初は 0x%2）：端子が汚れている可能性があります。何も書き込まれていません。端子を清掃してもう一度セーブを読み込んでください。</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateTab</name>
    <message>
        <source>Update Firmware</source>
        <translation>ファームウェア更新</translation>
    </message>
    <message>
        <source>Starting update firmware , pelase wait...</source>
        <translation>ファームウェアの更新を開始しています。しばらくお待ちください...</translation>
    </message>
    <message>
        <source>First turn off anti-virus software.</source>
        <translation>まずウイルス対策ソフトを無効にしてください。</translation>
    </message>
    <message>
        <source>Next press &quot;Update Firmware&quot; to update firmware.</source>
        <translation>次に「ファームウェア更新」を押してファームウェアを更新してください。</translation>
    </message>
    <message>
        <source><byte value="xd"/>
</source>
        <translation><byte value="xd"/>
</translation>
    </message>
    <message>
        <source>&gt;Operation failure.</source>
        <translation>&gt;操作に失敗しました。</translation>
    </message>
    <message>
        <source>&gt;Success!</source>
        <translation>&gt;成功しました！</translation>
    </message>
</context>
<context>
    <name>GbClock</name>
    <message>
        <source>day %1, %2:%3:%4</source>
        <translation>%1 日目、%2:%3:%4</translation>
    </message>
    <message>
        <source> (halted)</source>
        <translation> （停止中）</translation>
    </message>
</context>
<context>
    <name>MainTab</name>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>Dump</source>
        <translation>ダンプ</translation>
    </message>
    <message>
        <source>FLASH</source>
        <translation>フラッシュ</translation>
    </message>
    <message>
        <source>Read RAM</source>
        <translation>RAM 読み込み</translation>
    </message>
    <message>
        <source>Write RAM</source>
        <translation>RAM 書き込み</translation>
    </message>
    <message>
        <source>Show cartridge information!</source>
        <translation>カートリッジ情報を表示します！</translation>
    </message>
    <message>
        <source>Dump ROM from cartridge!</source>
        <translation>カートリッジから ROM をダンプします！</translation>
    </message>
    <message>
        <source>Flash ROM to a writeable cartridge!</source>
        <translation>書き換え可能なカートリッジに ROM を書き込みます！</translation>
    </message>
    <message>
        <source>Read SRAM from cartridge!</source>
        <translation>カートリッジから SRAM を読み込みます！</translation>
    </message>
    <message>
        <source>Write SRAM to cartridge!</source>
        <translation>カートリッジに SRAM を書き込みます！</translation>
    </message>
    <message>
        <source>&gt;Operation failure.</source>
        <translation>&gt;操作に失敗しました。</translation>
    </message>
    <message>
        <source>&gt;Success!</source>
        <translation>&gt;成功しました！</translation>
    </message>
    <message>
        <source>Vorlan Driver Series for GB/GBC/GBA 3.0 started.</source>
        <translation>Vorlan GB/GBC/GBA ドライバーシリーズ 3.0 を起動しました。</translation>
    </message>
    <message>
        <source>Support all functions, need &lt;span style=&quot;color: #ffcc00;&quot;&gt;KDX_PCB02_FW303&lt;/span&gt; firmware.</source>
        <translation>すべての機能を使うには &lt;span style=&quot;color: #ffcc00;&quot;&gt;KDX_PCB02_FW303&lt;/span&gt; ファームウェアが必要です。</translation>
    </message>
    <message>
        <source>To dump GB/GBC cartridge,please switch power to 5V.</source>
        <translation>GB/GBC カートリッジをダンプするには、電源を 5V に切り替えてください。</translation>
    </message>
    <message>
        <source>To dump GBA cartridge,please switch power to 3.3V.</source>
        <translation>GBA カートリッジをダンプするには、電源を 3.3V に切り替えてください。</translation>
    </message>
    <message>
        <source>Part of homebrew GB/GBC flash cart need 3.3V power.</source>
        <translation>一部の自作 GB/GBC フラッシュカートリッジには 3.3V 電源が必要です。</translation>
    </message>
    <message>
        <source><byte value="xd"/>
</source>
        <translation><byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Can not found dump device.</source>
        <translation>ダンプデバイスが見つかりません。</translation>
    </message>
    <message>
        <source>--Device information--</source>
        <translation>--デバイス情報--</translation>
    </message>
    <message>
        <source>Driver label: </source>
        <translation>ドライブラベル: </translation>
    </message>
    <message>
        <source>Device firmware: </source>
        <translation>デバイスファームウェア: </translation>
    </message>
    <message>
        <source>Initialize device error.</source>
        <translation>デバイスの初期化に失敗しました。</translation>
    </message>
    <message>
        <source>Read ROM error.</source>
        <translation>ROM の読み込みに失敗しました。</translation>
    </message>
    <message>
        <source>--GB/GBC Cartridge information--</source>
        <translation>--GB/GBC カートリッジ情報--</translation>
    </message>
    <message>
        <source>Title: </source>
        <translation>タイトル: </translation>
    </message>
    <message>
        <source>Cart type: </source>
        <translation>カートリッジタイプ: </translation>
    </message>
    <message>
        <source>ROM Size: </source>
        <translation>ROM サイズ: </translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>RAM Size: </source>
        <translation>RAM サイズ: </translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Can not auto detect cartridge information.</source>
        <translation>カートリッジ情報を自動検出できません。</translation>
    </message>
    <message>
        <source>Maybe no insert cart or it&apos;s a black cart.</source>
        <translation>カートリッジが挿入されていないか、ブラックカートリッジの可能性があります。</translation>
    </message>
    <message>
        <source>Also try:</source>
        <translation>次もお試しください:</translation>
    </message>
    <message>
        <source> 1.Turn off anti-virus software.</source>
        <translation> 1.ウイルス対策ソフトを無効にする。</translation>
    </message>
    <message>
        <source> 2.Damaged or Dirty.</source>
        <translation> 2.カートリッジの破損や汚れを確認する。</translation>
    </message>
    <message>
        <source> 3.Switch correct volte on dump board.</source>
        <translation> 3.ダンプボードの電圧を正しく切り替える。</translation>
    </message>
    <message>
        <source> 4.Try again.</source>
        <translation> 4.もう一度試す。</translation>
    </message>
    <message>
        <source>--GBA Cartridge information--</source>
        <translation>--GBA カートリッジ情報--</translation>
    </message>
    <message>
        <source>Year: </source>
        <translation>発売年: </translation>
    </message>
    <message>
        <source>Publisher: </source>
        <translation>発売元: </translation>
    </message>
    <message>
        <source>Detect GBA cartridge, but can not detect detail.</source>
        <translation>GBA カートリッジを検出しましたが、詳細を検出できません。</translation>
    </message>
    <message>
        <source>Read ROM to...</source>
        <translation>ROM の保存先...</translation>
    </message>
    <message>
        <source>Read save to...</source>
        <translation>セーブデータの保存先...</translation>
    </message>
    <message>
        <source>Get Save File.</source>
        <translation>セーブファイルを選択。</translation>
    </message>
    <message>
        <source>Get ROM File.</source>
        <translation>ROM ファイルを選択。</translation>
    </message>
    <message>
        <source>GB/GBC Rom (*.gb *.gbc)</source>
        <translation>GB/GBC ROM (*.gb *.gbc)</translation>
    </message>
    <message>
        <source>GBA Rom (*.gba)</source>
        <translation>GBA ROM (*.gba)</translation>
    </message>
    <message>
        <source>GB/GBC save (*.sav)</source>
        <translation>GB/GBC セーブデータ (*.sav)</translation>
    </message>
    <message>
        <source>GBA save (*.sav)</source>
        <translation>GBA セーブデータ (*.sav)</translation>
    </message>
    <message>
        <source>GB/GBC ROM (*.gb *.gbc)</source>
        <translation>GB/GBC ROM (*.gb *.gbc)</translation>
    </message>
    <message>
        <source>GBA ROM (*.gba)</source>
        <translation>GBA ROM (*.gba)</translation>
    </message>
    <message>
        <source>Reading data from ROM to file:</source>
        <translation>ROM からファイルへデータを読み込み中:</translation>
    </message>
    <message>
        <source>Reading data from save to file:</source>
        <translation>セーブデータからファイルへ読み込み中:</translation>
    </message>
    <message>
        <source>Writing save to cartridge from file:</source>
        <translation>ファイルからカートリッジへセーブデータを書き込み中:</translation>
    </message>
    <message>
        <source>Writing rom to cartridge from file:</source>
        <translation>ファイルからカートリッジへ ROM を書き込み中:</translation>
    </message>
    <message>
        <source>Not exists script file :</source>
        <translation>スクリプトファイルが存在しません:</translation>
    </message>
    <message>
        <source>Flash chip is 16bit width</source>
        <translation>フラッシュチップは 16 ビット幅です</translation>
    </message>
    <message>
        <source>Flash chip size is :</source>
        <translation>フラッシュチップの容量:</translation>
    </message>
    <message>
        <source>Flash chip is 8bit width</source>
        <translation>フラッシュチップは 8 ビット幅です</translation>
    </message>
    <message>
        <source>Warning: the header&apos;s RAM size (%1) is not offered; choose the RAM size by hand.</source>
        <translation>警告: ヘッダーの RAM サイズ (%1) は選択肢にありません。RAM サイズを手動で選んでください。</translation>
    </message>
    <message>
        <source>Save type measured: not certain (no SRAM or FLASH answered, and the EEPROM reads are empty, as an empty EEPROM or no save memory reads); choose the save type by hand.</source>
        <translation>測定した保存タイプ: 不確定 (SRAM も FLASH も応答せず、EEPROM の読み出しは空でした。空の EEPROM でも保存メモリがなくてもこうなります)。保存タイプを手動で選んでください。</translation>
    </message>
    <message>
        <source>Save type could not be measured; choose the save type by hand.</source>
        <translation>保存タイプを測定できませんでした。保存タイプを手動で選んでください。</translation>
    </message>
    <message>
        <source>Save type measured: %1 %2</source>
        <translation>測定した保存タイプ: %1 %2</translation>
    </message>
    <message>
        <source>Save type measured: not certain (the EEPROM reads fit neither size); choose the save type by hand.</source>
        <translation>測定した保存タイプ: 不確定 (EEPROM の読み出しがどちらの容量にも合いません)。保存タイプを手動で選んでください。</translation>
    </message>
    <message>
        <source>Warning: the save byte at 0x0000 could not be put back to %1; the save may be damaged. Read the save and check it before writing to the cartridge.</source>
        <translation>警告: アドレス 0x0000 の保存バイトを %1 に戻せませんでした。セーブが壊れている可能性があります。カートリッジに書き込む前にセーブを読み出して確認してください。</translation>
    </message>
    <message>
        <source>Save type measured: not certain (the save memory answered neither as SRAM nor as FLASH); choose the save type by hand.</source>
        <translation>測定した保存タイプ: 不確定 (保存メモリの応答が SRAM とも FLASH とも異なります)。保存タイプを手動で選んでください。</translation>
    </message>
    <message>
        <source>Warning: the FLASH chip may still be in its identification mode; take the cartridge out and put it back before reading the save.</source>
        <translation>警告: FLASH チップが識別モードのままの可能性があります。セーブを読み出す前にカートリッジを抜いて差し直してください。</translation>
    </message>
    <message>
        <source>Save type measured: FLASH, size not certain (chip ID %1 %2); choose 64 KB or 128 KB by hand.</source>
        <translation>測定した保存タイプ: FLASH、容量は不確定 (チップ ID %1 %2)。64 KB か 128 KB を手動で選んでください。</translation>
    </message>
    <message>
        <source>ROM size measured: %1 MB</source>
        <translation type="vanished">測定した ROM サイズ: %1 MB</translation>
    </message>
    <message>
        <source>ROM size could not be measured; choose the ROM size by hand.</source>
        <translation>ROM サイズを測定できませんでした。ROM サイズを手動で選んでください。</translation>
    </message>
    <message>
        <source>The dump board cannot be reserved for this program: %1</source>
        <translation>ダンプボードをこのプログラム用に確保できません：%1</translation>
    </message>
    <message>
        <source>The dump board is in use by %1 (process %2); try again once it has finished.</source>
        <translation>ダンプボードは %1（プロセス %2）が使用中です。終了してから再試行してください。</translation>
    </message>
    <message>
        <source>The dump board is in use by another program; try again once it has finished.</source>
        <translation>ダンプボードは他のプログラムが使用中です。終了してから再試行してください。</translation>
    </message>
    <message>
        <source>Unfinished write: the ROM write to %1 started %2 never ended; the cartridge may hold part of it. Write %3 to it again.</source>
        <translation>未完了の書き込み：%2 に開始した %1 への ROM 書き込みが終わっていません。カートリッジには一部しか書き込まれていない可能性があります。%3 をもう一度書き込んでください。</translation>
    </message>
    <message>
        <source>Unfinished write: the save write to %1 started %2 never ended; the cartridge may hold part of it. Its save from before is in %3: write that file to the cartridge to restore it.</source>
        <translation>未完了の書き込み：%2 に開始した %1 へのセーブ書き込みが終わっていません。カートリッジには一部しか書き込まれていない可能性があります。書き込み前のセーブは %3 にあります。このファイルをカートリッジに書き込むと元に戻せます。</translation>
    </message>
    <message>
        <source>Probing the save memory: this writes one save byte and puts it back, and asks a FLASH chip for its identification.</source>
        <translation>セーブメモリを調べます: セーブの 1 バイトを書き換えて元に戻し、FLASH チップに ID を問い合わせます。</translation>
    </message>
    <message>
        <source>ROM size measured: %1 MB; choose %2 in ROM SIZE before Dump.</source>
        <translation>測定した ROM サイズ: %1 MB。ダンプの前に ROM サイズで %2 を選んでください。</translation>
    </message>
    <message>
        <source>Save type measured: EEPROM %1; choose EEP and %2 before Read RAM or Write RAM.</source>
        <translation>測定した保存タイプ: EEPROM %1。RAM 読み込み・RAM 書き込みの前に EEP と %2 を選んでください。</translation>
    </message>
    <message>
        <source>Save type not found by reading: an erased EEPROM, SRAM and FLASH read alike; choose the save type by hand (kavo-cli probe-save measures it by writing one save byte and putting it back).</source>
        <translation>読み取りだけでは保存タイプが分かりません: 消去済みの EEPROM、SRAM、FLASH は同じように読めます。保存タイプを手動で選んでください (kavo-cli probe-save はセーブの 1 バイトを書き換えて元に戻すことで測定します)。</translation>
    </message>
    <message>
        <source>Warning: this cartridge type is read by the %1 script (%2), not by the preselected %3; choose %1 in MBC TYPE before Dump.</source>
        <translation>警告: このカートリッジタイプを読めるのは %1 スクリプト (%2) で、事前に選ばれる %3 ではありません。ダンプの前に MBC タイプで %1 を選んでください。</translation>
    </message>
    <message>
        <source>Warning: the game list gives %1KB of ROM for this game code, but %2KB were measured; the record may be another game&apos;s: check the sizes before Dump.</source>
        <translation>警告: ゲームリストではこのゲームコードの ROM は %1KB ですが、測定値は %2KB です。別のゲームの記録かもしれません。ダンプの前にサイズを確認してください。</translation>
    </message>
    <message>
        <source>No board has been found yet: press Info to find it.</source>
        <translation>ボードはまだ見つかっていません。「情報」を押して探してください。</translation>
    </message>
    <message>
        <source>Warning: the cartridge header read differently twice: the contacts may be dirty. Clean them and press Info again before Dump.</source>
        <translation>警告: カートリッジのヘッダーが2回の読み取りで異なりました。端子が汚れている可能性があります。ダンプの前に端子を清掃し、もう一度「情報」を押してください。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; (%2, header checksum 0x%3)</source>
        <translation>「%1」（%2、ヘッダーチェックサム 0x%3）</translation>
    </message>
    <message>
        <source>&quot;%1&quot; (game code %2, complement 0x%3)</source>
        <translation>「%1」（ゲームコード %2、補数チェック 0x%3）</translation>
    </message>
    <message>
        <source>a cartridge without a readable header</source>
        <translation>ヘッダーを読み取れないカートリッジ</translation>
    </message>
    <message>
        <source>Warning: the slot holds %1, not %2, which the last Info read; press Info to read the cartridge in the slot.</source>
        <translation>警告: スロットにあるのは %1 で、前回の「情報」が読み取った %2 ではありません。「情報」を押してスロットのカートリッジを読み取ってください。</translation>
    </message>
    <message>
        <source>GBC only</source>
        <translation>GBC 専用</translation>
    </message>
    <message>
        <source>GBC, also runs on GB</source>
        <translation>GBC 対応、GB でも動作</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>CGB flag: 0x%1 (%2)</source>
        <translation>CGB フラグ: 0x%1（%2）</translation>
    </message>
    <message>
        <source>ROM version: %1</source>
        <translation>ROM バージョン: %1</translation>
    </message>
    <message>
        <source>The cartridge reads all 0xFF: an erased flash cartridge, or an empty slot.</source>
        <translation>カートリッジの読み出しがすべて 0xFF です。消去済みのフラッシュカートリッジか、スロットが空です。</translation>
    </message>
    <message>
        <source>Game code: </source>
        <translation>ゲームコード: </translation>
    </message>
    <message>
        <source>The save&apos;s flash chip is being erased: closing now leaves it partly erased; the save it held is in the backup %1</source>
        <translation>セーブのフラッシュチップを消去中です。今閉じると一部だけ消去された状態になります。元のセーブはバックアップ %1 にあります</translation>
    </message>
    <message>
        <source>The save is being written: it is finished before the window closes, and the cartridge then holds the new save; the save it held is in the backup %1</source>
        <translation>セーブを書き込み中です。ウィンドウが閉じる前に最後まで書き込まれ、カートリッジには新しいセーブが入ります。元のセーブはバックアップ %1 にあります</translation>
    </message>
    <message>
        <source>The flash chip is being erased: closing now leaves it partly erased.</source>
        <translation>フラッシュチップを消去中です。今閉じると一部だけ消去された状態になります。</translation>
    </message>
    <message>
        <source>The flash chip is being programmed: closing now stops between two banks and leaves the chip partly programmed.</source>
        <translation>フラッシュチップに書き込み中です。今閉じるとバンクの切れ目で止まり、チップは一部だけ書き込まれた状態になります。</translation>
    </message>
</context>
<context>
    <name>ProgressMeter</name>
    <message>
        <source>Busy, %1 elapsed</source>
        <translation type="vanished">処理中、経過 %1</translation>
    </message>
    <message>
        <source>Erasing flash chip… %1</source>
        <translation>フラッシュチップを消去中… %1</translation>
    </message>
    <message>
        <source>%1% — %2 of %3 MiB</source>
        <translation>%1% — %2 / %3 MiB</translation>
    </message>
    <message>
        <source>%1% — %2 of %3 KiB</source>
        <translation>%1% — %2 / %3 KiB</translation>
    </message>
    <message>
        <source>, %1 KiB/s, %2 left</source>
        <translation>、%1 KiB/s、残り %2</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Unknow operate!</source>
        <translation>不明な操作です！</translation>
    </message>
    <message>
        <source>dump core script error
</source>
        <translation>ダンプコアスクリプトエラー
</translation>
    </message>
    <message>
        <source>Start dump rom...</source>
        <translation>ROM のダンプを開始...</translation>
    </message>
    <message>
        <source>Dump rom finish.</source>
        <translation>ROM のダンプが完了しました。</translation>
    </message>
    <message>
        <source>Start dump save...</source>
        <translation>セーブデータのダンプを開始...</translation>
    </message>
    <message>
        <source>Dump save finish.</source>
        <translation>セーブデータのダンプが完了しました。</translation>
    </message>
    <message>
        <source>Start write save...</source>
        <translation>セーブデータの書き込みを開始...</translation>
    </message>
    <message>
        <source>Write save finish.</source>
        <translation>セーブデータの書き込みが完了しました。</translation>
    </message>
    <message>
        <source>Start erase flash chip...</source>
        <translation>フラッシュチップの消去を開始...</translation>
    </message>
    <message>
        <source>Erase flash chip finish.</source>
        <translation>フラッシュチップの消去が完了しました。</translation>
    </message>
    <message>
        <source>Start flash ROM...</source>
        <translation>ROM の書き込みを開始...</translation>
    </message>
    <message>
        <source>Flash ROM finish.</source>
        <translation>ROM の書き込みが完了しました。</translation>
    </message>
    <message>
        <source>Verify OK.</source>
        <translation>検証に成功しました。</translation>
    </message>
    <message>
        <source>Verify failed at 0x%1.</source>
        <translation>0x%1 で検証に失敗しました。</translation>
    </message>
    <message>
        <source>The board did not answer while waiting for the erase.</source>
        <translation>消去の完了を待つ間にボードが応答しませんでした。</translation>
    </message>
    <message>
        <source>The chip still does not read erased after 30 s. Cancel ends the wait.</source>
        <translation>30 秒経ってもチップが消去済みになりません。キャンセルで待機を終了します。</translation>
    </message>
    <message>
        <source>The script moved %1 bytes of the %2 asked.</source>
        <translation>スクリプトが転送したのは要求 %2 バイトのうち %1 バイトです。</translation>
    </message>
    <message>
        <source>Erase flash chip failed.</source>
        <translation>フラッシュチップの消去に失敗しました。</translation>
    </message>
    <message>
        <source>The mapper script has no clock: the cartridge&apos;s clock is left out.</source>
        <translation>マッパースクリプトは時計に対応していません。カートリッジの時計は扱いません。</translation>
    </message>
    <message>
        <source>Erase canceled: the chip may be partly erased.</source>
        <translation>消去をキャンセルしました。チップは一部だけ消去されている可能性があります。</translation>
    </message>
    <message>
        <source>Stopped on request: nothing was read or written.</source>
        <translation>要求により停止しました：何も読み書きしていません。</translation>
    </message>
    <message>
        <source>Stop requested: the save write goes on to its end first, as a save written halfway would be lost.</source>
        <translation>停止が要求されました：途中まで書いたセーブは失われるため、セーブの書き込みを最後まで続けます。</translation>
    </message>
    <message>
        <source>Stopped on request: the read ended early; no file was written.</source>
        <translation>要求により停止しました：読み取りは途中で終わり、ファイルは書き込まれていません。</translation>
    </message>
    <message>
        <source>Stopped on request: nothing was written to the cartridge.</source>
        <translation>要求により停止しました：カートリッジには何も書き込んでいません。</translation>
    </message>
    <message>
        <source>Stopped on request: the mapper script ran on without moving any data.</source>
        <translation>要求により停止しました：マッパースクリプトがデータを転送しないまま動き続けていました。</translation>
    </message>
    <message>
        <source>Stopped on request between two banks.</source>
        <translation>要求によりバンクの切れ目で停止しました。</translation>
    </message>
    <message>
        <source>The flash chip holds the first %1 bytes of the file; the rest of the chip is erased.</source>
        <translation>フラッシュチップにはファイルの先頭 %1 バイトが入っています。チップの残りは消去済みです。</translation>
    </message>
    <message>
        <source>Stopped on request during the check: the flash chip holds the whole file, not checked to its end.</source>
        <translation>検証中に要求により停止しました：フラッシュチップにはファイル全体が入っていますが、最後まで検証していません。</translation>
    </message>
</context>
<context>
    <name>RunPictures</name>
    <message>
        <source>Export photos…</source>
        <translation>写真をエクスポート…</translation>
    </message>
    <message>
        <source>No boot preview: %1</source>
        <translation>起動プレビューなし：%1</translation>
    </message>
    <message>
        <source>%1 photo(s) written to %2</source>
        <translation>%1 枚の写真を %2 に書き込みました</translation>
    </message>
    <message>
        <source>The photos could not be written: %1</source>
        <translation>写真を書き込めませんでした：%1</translation>
    </message>
    <message>
        <source>Camera photos</source>
        <translation>カメラの写真</translation>
    </message>
    <message>
        <source>Boot preview</source>
        <translation>起動プレビュー</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>SYS TYPE:</source>
        <translation>システム:</translation>
    </message>
    <message>
        <source>MBC TYPE:</source>
        <translation>MBC タイプ:</translation>
    </message>
    <message>
        <source>ROM SIZE:</source>
        <translation>ROM サイズ:</translation>
    </message>
    <message>
        <source>RAM SIZE:</source>
        <translation>RAM サイズ:</translation>
    </message>
    <message>
        <source>RAM TYPE:</source>
        <translation>RAM タイプ:</translation>
    </message>
    <message>
        <source>Verify the data after writing</source>
        <translation>書き込み後にデータを検証する</translation>
    </message>
</context>
<context>
    <name>TabAbout</name>
    <message>
        <source>Vorlan Cartridge Driver/Dumper</source>
        <translation>Vorlan カートリッジドライバー/ダンパー</translation>
    </message>
    <message>
        <source>* Squirrel 3.1 stable (c) 2003-2016
  Alberto Demichelis

* Qt 5.7 (c) 2016
  The Qt Company Ltd.</source>
        <translation>* Squirrel 3.1 stable (c) 2003-2016
  著作権者: Alberto Demichelis

* Qt 5.7 (c) 2016
  著作権者: The Qt Company Ltd.</translation>
    </message>
    <message>
        <source>GB/GBC/GBA Cartridge Dumper</source>
        <translation>GB/GBC/GBA カートリッジダンパー</translation>
    </message>
    <message>
        <source>Web site: </source>
        <translation>ウェブサイト: </translation>
    </message>
    <message>
        <source>Email: </source>
        <translation>メール: </translation>
    </message>
    <message>
        <source>This program and device, called set, enables to:
- make game backups from owned cartridges and play them on PC,
- transfer game saves between cartridge and PC,
- test written by yourself games directly on console 
  (rewritable cartridge required).
</source>
        <translation>このプログラムとデバイス（セット）でできること:
- 所有しているカートリッジのゲームをバックアップし、PC で遊ぶ
- カートリッジと PC の間でセーブデータを転送する
- 自作のゲームを実機で直接テストする 
  （書き換え可能なカートリッジが必要）
</translation>
    </message>
</context>
<context>
    <name>TabDialog</name>
    <message>
        <source>Kavo Driver 3.0 build - </source>
        <translation>Kavo ドライバー 3.0 ビルド - </translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>アップデート</translation>
    </message>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Operation running</source>
        <translation>操作を実行中</translation>
    </message>
    <message>
        <source>An operation is still running. Stop it and close the window?</source>
        <translation type="vanished">操作がまだ実行中です。停止してウィンドウを閉じますか？</translation>
    </message>
    <message>
        <source>Stopping the operation: the window closes once it has ended.</source>
        <translation>操作を停止しています。操作が終了するとウィンドウが閉じます。</translation>
    </message>
    <message>
        <source>An operation is still running. Closing the window abandons it: a read stops and keeps no file, a flash write stops between two banks, a save write is finished first. Close the window?</source>
        <translation>操作がまだ実行中です。ウィンドウを閉じると操作を中断します：読み取りは停止してファイルを残さず、フラッシュ書き込みはバンクの切れ目で停止し、セーブの書き込みは先に完了させます。ウィンドウを閉じますか？</translation>
    </message>
</context>
<context>
    <name>UpdateThread</name>
    <message>
        <source>Can not found device.</source>
        <translation type="vanished">デバイスが見つかりません。</translation>
    </message>
    <message>
        <source>Device firmware: </source>
        <translation type="vanished">デバイスファームウェア: </translation>
    </message>
    <message>
        <source>This version includes no firmware update; the board keeps its firmware.</source>
        <translation type="vanished">このバージョンにはファームウェア更新が含まれていません。ボードのファームウェアは変更されません。</translation>
    </message>
    <message>
        <source>This program cannot update the board&apos;s firmware; the board keeps the firmware it has.</source>
        <translation>このプログラムではボードのファームウェアを更新できません。ボードは現在のファームウェアのままです。</translation>
    </message>
</context>
</TS>
